// One sample from the probes to the store: title rules, exclusions, settings.
#include "tracker/sample.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "capture_db.h"
#include "fakes.h"
#include "tracker/sample_settings.h"

namespace pelmor::tracker {
namespace {

using testing::CaptureDb;
using testing::FakeProbe;
using testing::SpanRow;

// Builds a string of `n` copies of `part`; with "é", which is two bytes in UTF-8, 300 copies are
// 600 bytes, so the title cut to 200 must count scalars rather than bytes.
std::string repeat(std::string_view part, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += part;
  return out;
}

// Each test gets a fresh CaptureDb and FakeProbe; tests set the probe's window or idle answer, or
// a stored setting, before calling sample_at.
class Sample : public ::testing::Test {
 protected:
  // Samples once at `now` and returns the rows.
  std::vector<SpanRow> sample_at(std::int64_t now) {
    // The clock lambda captures `now` by value, so the whole sample sees one instant, and the
    // logger drops every line; a new span then starts 5 s before it, e.g. 1000 gives a row from
    // 995 to 1000.
    sample_once(db.state(), probe, [now] { return now; }, [](std::string_view) {});
    return db.spans();
  }
  CaptureDb db;
  FakeProbe probe;
};

struct TitleCase {
  const char* name;
  std::string raw_app, raw_title;
  std::string app, title;
  bool titles_ok;
};
// Googletest prints a parameter with this, so a failure names the case instead of dumping titles
// of hundreds of characters.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class SampleTitle : public Sample, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(SampleTitle, stores_the_cleaned_text) {
  const TitleCase& c = GetParam();
  probe.window = platform::FrontWindow{c.raw_app, c.raw_title};
  // The last column is 0 for a present sample; the idle test below expects 1 for an away one.
  EXPECT_EQ(sample_at(1000), (std::vector<SpanRow>{{995, 1000, c.app, c.title, 0}}));
  EXPECT_EQ(db.state().titles_ok.load(), c.titles_ok);
  EXPECT_EQ(db.state().last_sample_ts.load(), 1000);
}

// Blanks are trimmed, including U+3000 and U+00A0, before the 200-scalar cut, so the trailing "y"
// is what gets cut. Each bad byte becomes one U+FFFD, and an empty app name is stored as
// "Unknown".
INSTANTIATE_TEST_SUITE_P(
    Titles, SampleTitle,
    ::testing::Values(
        TitleCase{"plain", "Editor", "main.cpp", "Editor", "main.cpp", true},
        TitleCase{"cut_to_200_scalars_not_bytes", "Editor", repeat("é", 300), "Editor",
                  repeat("é", 200), true},
        TitleCase{"exactly_200_stays_whole", "Editor", repeat("x", 200), "Editor", repeat("x", 200),
                  true},
        TitleCase{"201_is_cut", "Editor", repeat("x", 201), "Editor", repeat("x", 200), true},
        TitleCase{"unicode_blanks_trimmed_before_the_cut", "Editor",
                  "\u3000\u00a0 " + repeat("x", 200) + "y \t", "Editor", repeat("x", 200), true},
        TitleCase{"spaces_only_is_empty_and_no_title_seen", "Editor", "   \t ", "Editor", "", false},
        TitleCase{"no_app_name_is_unknown", "", "main.cpp", "Unknown", "main.cpp", true},
        TitleCase{"bad_utf8_repaired", "Caf\xe9", "a\xff\xfe" "b", "Caf\uFFFD",
                  "a\uFFFD\uFFFD" "b", true}),
    [](const auto& info) { return std::string(info.param.name); });

// No exclusion list is stored here, so the default list applies; nothing is written and the
// last-sample time stays 0, yet titles_ok turns true because the window had a title.
TEST_F(Sample, excluded_app_writes_nothing_but_its_title_counts) {
  probe.window = platform::FrontWindow{"Bitwarden", "Vault"};
  EXPECT_TRUE(sample_at(1000).empty());
  EXPECT_EQ(db.state().last_sample_ts.load(), 0);
  EXPECT_TRUE(db.state().titles_ok.load());
}

struct StoredListCase {
  const char* name;
  std::string excluded_apps;
  platform::FrontWindow window;
  bool written;
};
void PrintTo(const StoredListCase& c, std::ostream* os) { *os << c.name; }

class SampleStoredList : public Sample, public ::testing::WithParamInterface<StoredListCase> {};

// `written` decides both the row count and whether the last-sample time moves from 0 to 1000.
TEST_P(SampleStoredList, excludes_by_the_stored_list) {
  const StoredListCase& c = GetParam();
  db.set_setting("excluded_apps", c.excluded_apps);
  probe.window = c.window;
  EXPECT_EQ(sample_at(1000).size(), c.written ? 1u : 0u);
  EXPECT_EQ(db.state().last_sample_ts.load(), c.written ? 1000 : 0);
}

// A stored list replaces the default one, matched without regard to case ("editor" excludes
// "Editor"). A stored empty list lets "Bitwarden" through, and a nameless app is matched under the
// name "Unknown".
INSTANTIATE_TEST_SUITE_P(
    Settings, SampleStoredList,
    ::testing::Values(
        StoredListCase{"stored_list_replaces_the_default", "editor", {"Editor", "main.cpp"}, false},
        StoredListCase{"stored_empty_list_excludes_nothing", "", {"Bitwarden", "Vault"}, true},
        StoredListCase{"nameless_app_is_tested_as_unknown", "Unknown", {"", "x"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A window query error writes no row and leaves the last-sample time at 0.
TEST_F(Sample, failed_window_query_drops_the_sample) {
  probe.window = make_error("no window");
  EXPECT_TRUE(sample_at(1000).empty());
  EXPECT_EQ(db.state().last_sample_ts.load(), 0);
}

// "+120" parses as 120, and an idle time equal to the threshold already counts as away; the row is
// "Away" with an empty title, and the window is never asked for.
TEST_F(Sample, idle_sample_is_away_without_asking_for_the_window) {
  db.set_setting("idle_threshold_secs", "+120");
  probe.idle = std::uint64_t{120};
  EXPECT_EQ(sample_at(1000), (std::vector<SpanRow>{{995, 1000, "Away", "", 1}}));
  EXPECT_EQ(probe.window_calls, 0);
}

// The idle error is read as zero idle time, so even a 1 s threshold keeps the probe's window.
TEST_F(Sample, failed_idle_query_counts_as_present) {
  db.set_setting("idle_threshold_secs", "1");  // any idle second would be away
  probe.idle = make_error("no idle time");
  EXPECT_EQ(sample_at(1000), (std::vector<SpanRow>{{995, 1000, "Editor", "main.cpp", 0}}));
}

// Sampling at 940 after 1000 adds no row and leaves the 995–1000 row as it was, but the
// last-sample time still follows the clock back to 940.
TEST_F(Sample, clock_set_back_writes_nothing_but_last_sample_follows_now) {
  sample_at(1000);
  EXPECT_EQ(sample_at(940), (std::vector<SpanRow>{{995, 1000, "Editor", "main.cpp", 0}}));
  EXPECT_EQ(db.state().last_sample_ts.load(), 940);
}

// Ways a write can fail while the newest row still reads: each leaves the
// last-sample time where the last stored sample put it.
struct WriteFailureCase {
  const char* name;
  // `fail` breaks writing on the test's store; a lock it takes through a second connection is
  // parked in the optional so it stays held until the test ends.
  std::function<void(CaptureDb&, std::optional<db::Connection>&)> fail;
};
void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class SampleWriteFailure : public Sample, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(SampleWriteFailure, leaves_the_last_sample_time_and_logs) {
  sample_at(1000);
  // A different window makes the next sample insert a new row instead of extending the one stored
  // at 1000.
  probe.window = platform::FrontWindow{"Browser", "news"};  // a new row would be inserted
  std::optional<db::Connection> other;
  GetParam().fail(db, other);
  std::vector<std::string> logged;
  sample_once(db.state(), probe, [] { return std::int64_t{1005}; },
              [&](std::string_view line) { logged.emplace_back(line); });
  // Exactly one log line is expected, and the last-sample time stays at 1000.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].starts_with("pelmor tracker: span insert failed: ")) << logged[0];
  EXPECT_EQ(db.state().last_sample_ts.load(), 1000);
}

// query_only makes this connection refuse every write while reads still work.
void make_read_only(CaptureDb& db, std::optional<db::Connection>&) { db.exec("PRAGMA query_only = 1"); }

// Another connection holds the write lock, and this one does not wait for it.
void lock_from_another_connection(CaptureDb& db, std::optional<db::Connection>& other) {
  // With a zero busy timeout, a write on this connection fails at once while another connection
  // holds the lock, instead of waiting.
  db.exec("PRAGMA busy_timeout = 0");
  auto conn = db::open(db.path());
  ASSERT_TRUE(conn);
  // BEGIN IMMEDIATE takes the write lock at once; moving the connection into `other` keeps the
  // lock held after this function returns.
  ASSERT_TRUE(conn->execute_batch("BEGIN IMMEDIATE"));
  other = std::move(*conn);
}

INSTANTIATE_TEST_SUITE_P(
    Sample, SampleWriteFailure,
    ::testing::Values(
        WriteFailureCase{"read_only", make_read_only},
        WriteFailureCase{"refused_by_the_store",
                         [](CaptureDb& db, auto&) {
                           // The trigger aborts every insert into spans, so the store refuses the
                           // new row.
                           db.exec("CREATE TRIGGER no BEFORE INSERT ON spans BEGIN SELECT RAISE(ABORT, 'full'); END");
                         }},
        WriteFailureCase{"locked_by_another_connection", lock_from_another_connection}),
    [](const auto& info) { return std::string(info.param.name); });

class SampleHeldWriteFailure : public Sample, public ::testing::WithParamInterface<WriteFailureCase> {};

// Through the writer one window holds every other sample back. A held sample
// shows as the last capture only once it is stored, so writes that start to
// fail never look like recording, not even every other tick.
TEST_P(SampleHeldWriteFailure, a_held_sample_shows_only_once_it_is_stored) {
  // One writer is kept across calls, so a sample it holds back carries over into the next call.
  SpanWriter writer;
  const auto at = [&](std::int64_t now) {
    sample_once(db.state(), probe, [now] { return now; }, writer, [](std::string_view) {});
    return db.state().last_sample_ts.load();
  };
  EXPECT_EQ(at(1000), 1000);
  EXPECT_EQ(at(1005), 1000);  // held
  EXPECT_EQ(at(1010), 1010);  // stored with the one held
  EXPECT_EQ(at(1015), 1010);  // held again
  std::optional<db::Connection> other;
  GetParam().fail(db, other);
  // Five ticks from 1020 to 1040 all fail. The last-sample time stays at 1010 whether a tick would
  // have been held or stored.
  for (std::int64_t now = 1020; now <= 1040; now += 5) {
    SCOPED_TRACE("sample at " + std::to_string(now));
    EXPECT_EQ(at(now), 1010);
  }
  // Releasing the other connection's lock lets the rows be read. The 1015 sample was held and
  // never stored, so the row ends at 1010.
  other.reset();
  EXPECT_EQ(db.spans(), (std::vector<SpanRow>{{995, 1010, "Editor", "main.cpp", 0}}));
}

INSTANTIATE_TEST_SUITE_P(
    Sample, SampleHeldWriteFailure,
    ::testing::Values(
        WriteFailureCase{"read_only", make_read_only},
        WriteFailureCase{"refused_by_the_store",
                         [](CaptureDb& db, auto&) {
                           // Both triggers are needed: a held sample is written by updating the
                           // row, and a new span by inserting one.
                           db.exec("CREATE TRIGGER no_extend BEFORE UPDATE ON spans BEGIN SELECT RAISE(ABORT, 'full'); END;"
                                   "CREATE TRIGGER no_insert BEFORE INSERT ON spans BEGIN SELECT RAISE(ABORT, 'full'); END");
                         }},
        WriteFailureCase{"locked_by_another_connection", lock_from_another_connection}),
    [](const auto& info) { return std::string(info.param.name); });

struct ThresholdCase {
  // std::nullopt stands for no stored setting.
  std::optional<std::string> stored;
  std::uint64_t expected;
};

class Threshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(Threshold, parses_strictly) {
  EXPECT_EQ(parse_idle_threshold(GetParam().stored), GetParam().expected);
}

// Only plain decimal digits with an optional leading "+" are accepted. Anything else, including
// blanks, a sign alone, "-5", "1e3" or values past 18446744073709551615, falls back to 300. "0"
// stays 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, Threshold,
    ::testing::Values(ThresholdCase{std::nullopt, 300}, ThresholdCase{"120", 120},
                      ThresholdCase{"+120", 120}, ThresholdCase{"0", 0}, ThresholdCase{"", 300},
                      ThresholdCase{"+", 300}, ThresholdCase{"abc", 300},
                      ThresholdCase{" 120", 300}, ThresholdCase{"120 ", 300},
                      ThresholdCase{"-5", 300}, ThresholdCase{"1e3", 300},
                      ThresholdCase{"18446744073709551615", 18446744073709551615u},
                      ThresholdCase{"18446744073709551616", 300},
                      ThresholdCase{"99999999999999999999", 300}));

struct ExclusionCase {
  const char* app;
  const char* list;
  bool excluded;
};

class Exclusion : public ::testing::TestWithParam<ExclusionCase> {};

// Items are split on commas and trimmed, and an item matches when the app name contains it, in any
// case, non-ASCII too. Blank and one-letter items never match.
TEST_P(Exclusion, matches_contained_items_in_any_case) {
  EXPECT_EQ(is_excluded(GetParam().app, GetParam().list), GetParam().excluded);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Exclusion,
    ::testing::Values(ExclusionCase{"Bitwarden", "1Password, Bitwarden, KeePassXC", true},
                      ExclusionCase{"KeePassXC Browser", "1Password, Bitwarden, KeePassXC", true},
                      ExclusionCase{"1password", "1Password, Bitwarden, KeePassXC", true},
                      ExclusionCase{"Editor", "1Password, Bitwarden, KeePassXC", false},
                      ExclusionCase{"Xterm", "x, y", false},  // one-letter items exclude nothing
                      ExclusionCase{"Editor", "", false}, ExclusionCase{"Editor", " , ,", false},
                      ExclusionCase{"ÆØÅ Notes", "  æøå  ", true},
                      ExclusionCase{"Unknown", "unknown", true}));

}  // namespace
}  // namespace pelmor::tracker
