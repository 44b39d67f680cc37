// The notifier only queues on the main loop; delivery happens when the loop runs.
#include "platform/linux/libnotify_notifier.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace pelmor::platform::linux_impl {
namespace {

TEST(LibnotifyNotifier, hands_over_to_the_main_loop_and_returns_at_once) {
  GMainContext* context = g_main_context_new();
  std::vector<std::string> delivered;
  std::thread::id delivered_on;
  LibnotifyNotifier notifier("Pelmor", context, [&](const std::string& title, const std::string& body) {
    delivered.push_back(title + " | " + body);
    delivered_on = std::this_thread::get_id();
  });

  // From another thread, as the sampler calls it, and from the loop's own.
  std::thread([&] { EXPECT_TRUE(notifier.show("1h 00m tracked today", "Analyse the day.")); }).join();
  EXPECT_TRUE(notifier.show("30m tracked today", "1 draft is waiting for you."));
  EXPECT_TRUE(delivered.empty());

  while (g_main_context_iteration(context, FALSE)) {
  }
  EXPECT_EQ(delivered, (std::vector<std::string>{"1h 00m tracked today | Analyse the day.",
                                                 "30m tracked today | 1 draft is waiting for you."}));
  EXPECT_EQ(delivered_on, std::this_thread::get_id());
  g_main_context_unref(context);
}

}  // namespace
}  // namespace pelmor::platform::linux_impl
