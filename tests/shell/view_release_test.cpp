// When the hidden window's web view goes and comes back, on a fake clock.
#include "shell/policy/view_release.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelmor::shell {
namespace {

using std::chrono::seconds;
using Time = ViewRelease::Clock::time_point;

// One step at a time (seconds since the start): hide, show, or check with the
// page idle or busy, and what the policy answers.
struct Step {
  enum Kind { Hide, Show, CheckIdle, CheckBusy } kind;
  int at;
  bool answer;  // check: release now; show: rebuild
  std::optional<int> next;  // next_check() after the step, in seconds
};

struct Story {
  std::string name;
  std::vector<Step> steps;
};

class ViewReleaseStory : public ::testing::TestWithParam<Story> {};

TEST_P(ViewReleaseStory, follows_the_window_and_the_page) {
  ViewRelease policy(seconds(60), seconds(15));
  const Time start{};
  int n = 0;
  for (const auto& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(++n));
    const Time now = start + seconds(step.at);
    switch (step.kind) {
      case Step::Hide:
        policy.hidden(now);
        break;
      case Step::Show:
        EXPECT_EQ(policy.shown(), step.answer);
        break;
      case Step::CheckIdle:
      case Step::CheckBusy:
        EXPECT_EQ(policy.check(now, step.kind == Step::CheckBusy), step.answer);
        break;
    }
    auto next = policy.next_check();
    ASSERT_EQ(next.has_value(), step.next.has_value());
    if (next) {
      EXPECT_EQ((*next - start) / seconds(1), *step.next);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stories, ViewReleaseStory,
    ::testing::Values(
        Story{"shown_never_releases", {{Step::CheckIdle, 0, false, {}}, {Step::CheckIdle, 3600, false, {}}}},
        Story{"hidden_and_idle_releases_after_the_delay_and_rebuilds_on_show",
              {{Step::Hide, 10, false, 70},
               {Step::CheckIdle, 69, false, 70},
               {Step::CheckIdle, 70, true, {}},
               {Step::CheckIdle, 200, false, {}},
               {Step::Show, 300, true, {}},
               {Step::Show, 301, false, {}}}},
        Story{"a_busy_page_is_looked_at_again_later",
              {{Step::Hide, 0, false, 60},
               {Step::CheckBusy, 60, false, 75},
               {Step::CheckIdle, 74, false, 75},
               {Step::CheckBusy, 75, false, 90},
               {Step::CheckIdle, 90, true, {}}}},
        Story{"shown_before_the_delay_keeps_the_view_and_a_new_hide_starts_again",
              {{Step::Hide, 0, false, 60},
               {Step::Show, 30, false, {}},
               {Step::CheckIdle, 60, false, {}},
               {Step::Hide, 40, false, 100},
               {Step::CheckIdle, 99, false, 100},
               {Step::CheckIdle, 100, true, {}}}},
        // A second hide (the window hidden twice) does not push the release on.
        Story{"hiding_again_keeps_the_first_time",
              {{Step::Hide, 0, false, 60}, {Step::Hide, 50, false, 60}, {Step::CheckIdle, 60, true, {}}}},
        // The page's answer came after the window was shown again.
        Story{"an_answer_after_show_releases_nothing",
              {{Step::Hide, 0, false, 60}, {Step::Show, 61, false, {}}, {Step::CheckIdle, 61, false, {}}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pelmor::shell
