// The sampler thread's rounds: sampling unless paused, the reminder every 12th.
#include "tracker/tracker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "capture_db.h"
#include "fakes.h"

namespace pelmor::tracker {
namespace {

using testing::CaptureDb;
using testing::FakeProbe;
using testing::RecordingNotifier;

class TickLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    probe.events = &events;
    notifier.events = &events;
    // A reminder is due at every check of this day: 1 h tracked, time 00:00.
    db.set_setting("reminder_enabled", "1");
    db.set_setting("reminder_time", "00:00");
    db.add_span({kDay + 60, kDay + 3660, "Editor", "main.cpp", 0});
  }

  // Runs `ticks` rounds and returns the events in order.
  std::vector<std::string> run(int ticks) {
    int slept = 0;
    std::int64_t now = kDay + 4000;
    LoopDeps deps{db.state(), probe, notifier, [&] { return now; },
                  [&](std::chrono::seconds s) {
                    EXPECT_EQ(s, std::chrono::seconds(5));
                    now += 5;
                    if (slept == ticks) return false;
                    events.push_back("tick " + std::to_string(++slept));
                    return true;
                  },
                  [](std::string_view) {}};
    tick_loop(deps);
    return events;
  }

  static constexpr std::int64_t kDay = 1781049600;  // 2026-06-10 00:00 UTC
  CaptureDb db;
  FakeProbe probe;
  RecordingNotifier notifier;
  std::vector<std::string> events;
};

TEST_F(TickLoop, samples_after_each_sleep_and_reminds_first_on_the_12th) {
  const auto seen = run(12);
  std::vector<std::string> expected;
  for (int i = 1; i <= 11; ++i) expected.insert(expected.end(), {"tick " + std::to_string(i), "window"});
  expected.insert(expected.end(), {"tick 12", "notify", "window"});
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(db.state().last_sample_ts.load(), kDay + 4000 + 60);
}

TEST_F(TickLoop, paused_skips_samples_but_still_reminds) {
  db.state().paused.store(true);
  notifier.fail = true;  // not marked shown, so every check tries again
  const auto seen = run(24);
  EXPECT_EQ(probe.window_calls, 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "notify"), 2);
  EXPECT_TRUE(db.spans().size() == 1);
}

TEST_F(TickLoop, a_pause_stores_the_sample_held_back) {
  int slept = 0;
  std::int64_t now = kDay + 4000;
  LoopDeps deps{db.state(), probe, notifier, [&] { return now; },
                [&](std::chrono::seconds) {
                  now += 5;
                  if (++slept == 3) db.state().paused.store(true);  // after a new span and one held tick
                  return slept <= 4;
                },
                [](std::string_view) {}};
  tick_loop(deps);
  ASSERT_EQ(db.spans().size(), 2u);
  EXPECT_EQ(db.spans().back(), (testing::SpanRow{kDay + 4000, kDay + 4010, "Editor", "main.cpp", 0}));
}

// Stopped after 1 to 4 ticks: a new span, then held and stored ticks in turn.
class TickLoopStop : public TickLoop, public ::testing::WithParamInterface<int> {};

TEST_P(TickLoopStop, leaves_the_last_sample_in_the_file_and_samples_no_more) {
  const int ticks = GetParam();
  run(ticks);
  const std::int64_t last = kDay + 4000 + 5 * ticks;
  ASSERT_EQ(db.spans().size(), 2u);
  EXPECT_EQ(db.spans().back(), (testing::SpanRow{kDay + 4000, last, "Editor", "main.cpp", 0}));
  EXPECT_EQ(db.state().last_sample_ts.load(), last);
  EXPECT_EQ(probe.window_calls, ticks);
}

INSTANTIATE_TEST_SUITE_P(Ticks, TickLoopStop, ::testing::Range(1, 5));

TEST_F(TickLoop, a_stop_while_writes_fail_returns_and_shows_only_what_was_stored) {
  int slept = 0;
  std::int64_t now = kDay + 4000;
  std::vector<std::string> logged;
  LoopDeps deps{db.state(), probe, notifier, [&] { return now; },
                [&](std::chrono::seconds) {
                  now += 5;
                  if (++slept <= 2) return true;  // a new span, then one held tick
                  db.exec("CREATE TRIGGER no BEFORE UPDATE ON spans BEGIN SELECT RAISE(ABORT, 'full'); END");
                  return false;
                },
                [&](std::string_view line) { logged.emplace_back(line); }};
  tick_loop(deps);
  EXPECT_EQ(slept, 3);  // no second try after the failed write
  EXPECT_EQ(db.spans().back(), (testing::SpanRow{kDay + 4000, kDay + 4005, "Editor", "main.cpp", 0}));
  EXPECT_EQ(db.state().last_sample_ts.load(), kDay + 4005);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].starts_with("pelmor tracker: span extend failed: ")) << logged[0];
}

// Leaves the process about a megabyte of address space more than it uses, too
// little for a thread's stack.
void limit_address_space_to_current_use() {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{used + (1 << 20), used + (1 << 20)};
  setrlimit(RLIMIT_AS, &limit);
}

TEST(Spawn, a_thread_that_cannot_start_ends_the_program_with_the_system_error) {
  // In a fresh process: a stack glibc keeps from a thread of an earlier test
  // would let this one start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CaptureDb db;
  FakeProbe probe;
  RecordingNotifier notifier;
  EXPECT_DEATH(
      {
        limit_address_space_to_current_use();
        spawn(db.state(), probe, notifier);
      },
      "failed to spawn thread: Resource temporarily unavailable \\(os error 11\\)");
}

TEST(Spawn, a_stop_wakes_the_thread_at_once_and_it_samples_no_more) {
  CaptureDb db;
  FakeProbe probe;
  RecordingNotifier notifier;
  Sampler sampler = spawn(db.state(), probe, notifier);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sampler.stop());
  // Well before the first tick, which would have sampled.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kTickInterval);
  EXPECT_EQ(probe.window_calls, 0);
  EXPECT_TRUE(sampler.stop(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace pelmor::tracker
