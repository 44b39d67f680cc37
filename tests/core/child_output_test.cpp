// A function run in a child hands back its text, and only when the child ended
// well and in time.
#include "util/child_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace pelmor::testing {
namespace {

using namespace std::chrono_literals;
using util::output_of_child;

TEST(ChildOutput, hands_back_the_text_whole_even_past_a_pipe_buffer) {
  // 300,000 bytes is more than a Linux pipe buffer holds, so the text must be read while the child
  // is still writing it.
  const std::string big(300'000, 'x');
  EXPECT_EQ(output_of_child([&] { return std::optional<std::string>(big + "\nend"); }, 10s), big + "\nend");
  // An empty string is handed back as an empty string, not as nullopt.
  EXPECT_EQ(output_of_child([] { return std::optional<std::string>(""); }, 10s), "");
}

TEST(ChildOutput, what_the_child_changes_stays_in_the_child) {
  // The child runs after a fork, so its setenv changes only its own environment.
  setenv("PELMOR_CHILD_OUTPUT_TEST", "parent", 1);
  auto seen = output_of_child(
      [] {
        setenv("PELMOR_CHILD_OUTPUT_TEST", "child", 1);
        return std::optional<std::string>(std::getenv("PELMOR_CHILD_OUTPUT_TEST"));
      },
      10s);
  EXPECT_EQ(seen, "child");
  EXPECT_STREQ(std::getenv("PELMOR_CHILD_OUTPUT_TEST"), "parent");
}

TEST(ChildOutput, nothing_when_the_child_fails_dies_or_takes_too_long) {
  struct Case {
    const char* what;
    std::function<std::optional<std::string>()> produce;
  };
  const Case cases[] = {
      {"returns nothing", [] { return std::optional<std::string>(); }},
      {"exits with a failure", [] {
         std::_Exit(3);
         return std::optional<std::string>("never");
       }},
      {"is killed by a signal", [] {
         std::raise(SIGKILL);
         return std::optional<std::string>("never");
       }},
      {"hangs", [] {
         // pause loops forever, so only the 300 ms limit ends this child.
         for (;;) pause();
         return std::optional<std::string>("never");
       }},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(output_of_child(c.produce, 300ms), std::nullopt) << c.what;
    // The 5 s bound shows the limit ended the child rather than the child ending by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.what << ": the limit was not kept";
  }
}

}  // namespace
}  // namespace pelmor::testing
