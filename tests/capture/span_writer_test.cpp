// The sampler thread's writer: every sample ends up in the file exactly as when
// each is written at once, a held extension is never written over a change made
// meanwhile, and a kill -9 between ticks loses at most the one held sample.
#include "tracker/span_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture_db.h"

namespace pelmor::tracker {
namespace {

using testing::CaptureDb;
using testing::SpanRow;
using Outcome = SpanWriter::Outcome;
using Flushed = SpanWriter::Flushed;

constexpr std::uint64_t kThreshold = 300;
const auto kQuiet = [](std::string_view) {};

struct Tick {
  std::int64_t now;
  Activity activity;
  std::uint64_t idle_secs = 0;
};

const Activity kEditor{"Editor", "main.cpp"};
const Activity kBrowser{"Browser", "Docs"};

// Ticks every 5 s from 1000 with the activities given, one per tick.
std::vector<Tick> every_5s(const std::vector<Activity>& activities) {
  std::vector<Tick> ticks;
  for (std::size_t i = 0; i < activities.size(); ++i) ticks.push_back({1000 + 5 * std::int64_t(i), activities[i]});
  return ticks;
}

struct Sequence {
  const char* name;
  std::vector<Tick> ticks;
};
void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class SpanWriterSequence : public ::testing::TestWithParam<Sequence> {};

// After each tick the file holds what writing every sample at once gives, or,
// when this tick's sample was held, what that gave one tick earlier.
TEST_P(SpanWriterSequence, stores_what_writing_each_sample_stores) {
  CaptureDb each, held;
  SpanWriter writer;
  std::vector<SpanRow> before;
  int held_ticks = 0;
  for (const Tick& t : GetParam().ticks) {
    SCOPED_TRACE("tick at " + std::to_string(t.now));
    ASSERT_TRUE(record(*each.state().conn.lock(), t.now, t.idle_secs, kThreshold, t.activity, kQuiet));
    const Outcome outcome = writer.record(*held.state().conn.lock(), t.now, t.idle_secs, kThreshold, t.activity, kQuiet);
    ASSERT_NE(outcome, Outcome::failed);
    held_ticks += outcome == Outcome::held;
    EXPECT_EQ(held.spans(), outcome == Outcome::held ? before : each.spans());
    before = each.spans();
  }
  ASSERT_NE(writer.flush(*held.state().conn.lock(), kQuiet), Flushed::failed);
  EXPECT_EQ(held.spans(), each.spans());
  EXPECT_FALSE(writer.holding());
  // At most every other tick is held, and a steady window holds every other one.
  EXPECT_LE(held_ticks, static_cast<int>(GetParam().ticks.size()) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, SpanWriterSequence,
    ::testing::Values(
        Sequence{"one_window", every_5s(std::vector<Activity>(9, kEditor))},
        Sequence{"switching_every_tick", every_5s({kEditor, kBrowser, kEditor, kBrowser, kEditor})},
        Sequence{"switching_after_a_held_tick",
                 every_5s({kEditor, kEditor, kBrowser, kBrowser, kBrowser, kEditor, kEditor})},
        // 1015 is 9 s after a held 1006 but 14 s after the stored 1001: it still extends.
        Sequence{"a_late_tick_after_a_held_one",
                 {{1001, kEditor}, {1006, kEditor}, {1015, kEditor}, {1020, kEditor}}},
        Sequence{"a_tick_too_late_starts_a_new_span",
                 {{1000, kEditor}, {1005, kEditor}, {1010, kEditor}, {1030, kEditor}, {1035, kEditor}}},
        Sequence{"the_clock_going_back", {{1000, kEditor}, {1005, kEditor}, {1003, kEditor}, {1010, kEditor}}},
        Sequence{"found_away_after_a_held_tick",
                 {{1000, kEditor}, {1005, kEditor}, {1010, kEditor}, {1015, kEditor, 400}, {1020, kEditor, 405},
                  {1025, kEditor, 410}, {1030, kEditor, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Change {
  const char* name;
  std::string sql;  // made between the held tick and the next
  std::vector<SpanRow> after;
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class SpanWriterChange : public ::testing::TestWithParam<Change> {};

TEST_P(SpanWriterChange, drops_a_held_end_whose_row_changed) {
  CaptureDb db;
  SpanWriter writer;
  ASSERT_EQ(writer.record(*db.state().conn.lock(), 1000, 0, kThreshold, kEditor, kQuiet), Outcome::stored);
  ASSERT_EQ(writer.record(*db.state().conn.lock(), 1005, 0, kThreshold, kEditor, kQuiet), Outcome::held);
  db.exec(GetParam().sql);
  EXPECT_NE(writer.record(*db.state().conn.lock(), 1010, 0, kThreshold, kBrowser, kQuiet), Outcome::failed);
  EXPECT_EQ(db.spans(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SpanWriterChange,
    ::testing::Values(
        Change{"cleared", "DELETE FROM spans", {{1005, 1010, "Browser", "Docs", 0}}},
        Change{"cut_back", "UPDATE spans SET end_ts = 998", {{995, 998, "Editor", "main.cpp", 0}, {1005, 1010, "Browser", "Docs", 0}}},
        Change{"a_newer_row_inserted",
               "INSERT INTO spans (start_ts, end_ts, app) VALUES (2000, 2100, 'Sample')",
               {{995, 1000, "Editor", "main.cpp", 0}, {2000, 2100, "Sample", "", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlushCase {
  const char* name;
  std::string sql;  // made between the held tick and the flush
  Flushed flushed;
  std::vector<SpanRow> after;
};
void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

class SpanWriterFlush : public ::testing::TestWithParam<FlushCase> {};

// The quit and the pause move the rail's last capture only on `stored`.
TEST_P(SpanWriterFlush, says_what_became_of_the_held_end) {
  CaptureDb db;
  SpanWriter writer;
  ASSERT_EQ(writer.record(*db.state().conn.lock(), 1000, 0, kThreshold, kEditor, kQuiet), Outcome::stored);
  ASSERT_EQ(writer.record(*db.state().conn.lock(), 1005, 0, kThreshold, kEditor, kQuiet), Outcome::held);
  if (!GetParam().sql.empty()) db.exec(GetParam().sql);
  EXPECT_EQ(writer.flush(*db.state().conn.lock(), kQuiet), GetParam().flushed);
  EXPECT_EQ(db.spans(), GetParam().after);
  EXPECT_FALSE(writer.holding());
  EXPECT_EQ(writer.flush(*db.state().conn.lock(), kQuiet), Flushed::none);
}

INSTANTIATE_TEST_SUITE_P(
    Flushes, SpanWriterFlush,
    ::testing::Values(
        FlushCase{"unchanged", "", Flushed::stored, {{995, 1005, "Editor", "main.cpp", 0}}},
        FlushCase{"cleared", "DELETE FROM spans", Flushed::dropped, {}},
        FlushCase{"refused_by_the_store",
                  "CREATE TRIGGER no BEFORE UPDATE ON spans BEGIN SELECT RAISE(ABORT, 'full'); END",
                  Flushed::failed,
                  {{995, 1000, "Editor", "main.cpp", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A child process samples one window every 5 s from 1000, reports each tick it
// has finished and waits; it is killed with SIGKILL after tick `ticks`.
std::int64_t end_after_kill(const std::string& path, int ticks) {
  int done[2], go[2];
  if (pipe(done) != 0 || pipe(go) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    auto conn = db::open(path);
    if (!conn) _exit(2);
    SpanWriter writer;
    for (std::int64_t now = 1000;; now += 5) {
      if (writer.record(*conn, now, 0, kThreshold, kEditor, kQuiet) == Outcome::failed) _exit(3);
      char c = 't';
      if (write(done[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(4);
    }
  }
  char c = 0;
  for (int i = 0; i < ticks; ++i) {
    if (read(done[0], &c, 1) != 1) break;
    if (i + 1 < ticks && write(go[1], &c, 1) != 1) break;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {done[0], done[1], go[0], go[1]}) close(fd);
  if (!WIFSIGNALED(status)) return -1;
  auto conn = db::open(path);
  if (!conn) return -1;
  auto stmt = conn->prepare("SELECT max(end_ts) FROM spans");
  if (!stmt || !stmt->step()) return -1;
  auto end = stmt->get_int64(0);
  return end ? *end : -1;
}

TEST(SpanWriterKill, loses_at_most_one_sample) {
  for (int ticks = 1; ticks <= 6; ++ticks) {
    SCOPED_TRACE("killed after tick " + std::to_string(ticks));
    // No connection of this process is open across the fork.
    char pattern[] = "/tmp/pelmor-kill-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    const std::int64_t last_tick = 1000 + 5 * (ticks - 1);
    const std::int64_t end = end_after_kill((dir / "pelmor.db").string(), ticks);
    std::filesystem::remove_all(dir);
    EXPECT_GE(end, last_tick - 5);
    EXPECT_LE(end, last_tick);
  }
}

}  // namespace
}  // namespace pelmor::tracker
