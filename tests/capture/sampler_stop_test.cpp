// The quit's hold on the sampler thread: a stop cuts the sleep short and keeps
// every later one short, and the wait for the thread's last step is bounded.
#include "tracker/sampler_stop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pelmor::tracker {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(SamplerStop, sleeps_the_whole_interval_until_stopped) {
  SamplerStop stop;
  const auto start = Clock::now();
  EXPECT_TRUE(stop.sleep(milliseconds(50)));
  EXPECT_GE(Clock::now() - start, milliseconds(50));
}

TEST(SamplerStop, a_stop_ends_the_sleep_under_way_and_every_later_one) {
  SamplerStop stop;
  const auto start = Clock::now();
  std::thread quit([&] {
    std::this_thread::sleep_for(milliseconds(50));
    stop.stop();
  });
  EXPECT_FALSE(stop.sleep(std::chrono::seconds(30)));
  quit.join();
  EXPECT_FALSE(stop.sleep(std::chrono::seconds(30)));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

TEST(SamplerStop, the_wait_for_the_last_step_is_bounded) {
  SamplerStop stop;
  stop.stop();
  const auto start = Clock::now();
  EXPECT_FALSE(stop.wait_finished(milliseconds(50)));  // a thread stuck in a write
  EXPECT_GE(Clock::now() - start, milliseconds(50));

  std::thread sampler([&] {
    std::this_thread::sleep_for(milliseconds(50));
    stop.finished();
  });
  EXPECT_TRUE(stop.wait_finished(std::chrono::seconds(30)));
  sampler.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(stop.wait_finished(milliseconds(0)));
}

}  // namespace
}  // namespace pelmor::tracker
