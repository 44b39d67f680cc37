// The nesting bound of bridge messages, measured on the text before parsing.
#include "commands/message_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmor::commands {
namespace {

// Builds depth opening tokens followed by as many closing tokens, so nested(64) is 64 levels deep;
// with the open text {"a": and the close text } it nests objects instead of arrays.
std::string nested(std::size_t depth, std::string_view open = "[", std::string_view close = "]") {
  std::string out;
  for (std::size_t i = 0; i < depth; ++i) out += open;
  for (std::size_t i = 0; i < depth; ++i) out += close;
  return out;
}

struct DepthCase {
  const char* name;
  std::string json;
  bool within;
};
// Lets gtest name a failing case by its label instead of printing its JSON, which for the
// hundred-thousand-deep case runs past 200000 characters.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class MessageDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(MessageDepth, counts_arrays_and_objects_outside_strings) {
  EXPECT_EQ(nesting_within(GetParam().json), GetParam().within);
}

// The bound is 64: nested(64) passes and nested(65) fails. In escaped_backslash_ends_the_string
// the text ["\\" is an escaped backslash followed by a real closing quote, so the nested(64) after
// it sits inside the outer array at depth 65. Leading stray closings must not push the count below
// zero, or 65 levels after them would pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDepth,
    ::testing::Values(
        DepthCase{"a_command", R"({"cmd":"insert_spans","args":{"spans":[{"app":"a"}]}})", true},
        DepthCase{"scalars", R"("text")", true}, DepthCase{"empty", "", true},
        DepthCase{"at_the_bound", nested(64), true}, DepthCase{"one_past_the_bound", nested(65), false},
        DepthCase{"objects_past_the_bound", nested(65, R"({"a":)", "}"), false},
        DepthCase{"a_hundred_thousand_deep", R"({"cmd":"get_spans","args":)" + nested(100000) + "}", false},
        DepthCase{"brackets_in_a_string", R"({"title":")" + std::string(1000, '[') + R"("})", true},
        DepthCase{"escaped_quote_keeps_the_string_open", R"({"title":"\"[[[[)" + std::string(100, '[') + R"("})",
                  true},
        DepthCase{"escaped_backslash_ends_the_string", R"(["\\")" + nested(64) + "]", false},
        DepthCase{"closings_first_do_not_earn_depth", std::string(100, ']') + nested(65), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::commands
