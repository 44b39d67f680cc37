// Bridge message text: lone UTF-16 surrogate escapes read as U+FFFD, so one
// broken character does not refuse the message it travels in.
#include "commands/message_text.h"

#include <gtest/gtest.h>

#include "commands/message_depth.h"
#include "store_fixture.h"

namespace pelmor::testing {
namespace {

using commands::parse_message;
using commands::with_lone_surrogates_replaced;

struct SurrogateCase {
  const char* name;
  std::string json;
  std::string expected;
};
// Names each case in failure output by its label rather than its JSON text.
void PrintTo(const SurrogateCase& c, std::ostream* os) { *os << c.name; }

class lone_surrogates : public ::testing::TestWithParam<SurrogateCase> {};

TEST_P(lone_surrogates, are_replaced_and_everything_else_kept) {
  EXPECT_EQ(with_lone_surrogates_replaced(GetParam().json), GetParam().expected);
}

// Only a high escape followed directly by a low escape is a pair: in two_highs_then_a_low the
// first high meets another high and is replaced, while the second pairs. Text after an escaped
// backslash is plain characters. Escapes outside strings and a cut escape with fewer than four hex
// digits stay as written, and the hex case of a kept pair is kept.
INSTANTIATE_TEST_SUITE_P(
    cases, lone_surrogates,
    ::testing::Values(
        SurrogateCase{"a_pair_is_kept", R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
        SurrogateCase{"upper_case_pair_is_kept", R"(["\uD83D\uDE00"])", R"(["\uD83D\uDE00"])"},
        SurrogateCase{"lone_high", R"(["a\ud800b"])", R"(["a\ufffdb"])"},
        SurrogateCase{"lone_high_at_the_end", R"(["a\uDBFF"])", R"(["a\ufffd"])"},
        SurrogateCase{"lone_low", R"(["\udc00x"])", R"(["\ufffdx"])"},
        SurrogateCase{"low_before_high", R"(["\ude00\ud83d"])", R"(["\ufffd\ufffd"])"},
        SurrogateCase{"two_highs_then_a_low", R"(["\ud800\ud83d\ude00"])", R"(["\ufffd\ud83d\ude00"])"},
        SurrogateCase{"high_before_another_escape", R"(["\ud800\n"])", R"(["\ufffd\n"])"},
        SurrogateCase{"in_a_key", R"({"\ud800":1})", R"({"\ufffd":1})"},
        SurrogateCase{"escaped_backslash_is_no_escape", R"(["\\ud800"])", R"(["\\ud800"])"},
        SurrogateCase{"escaped_quote_keeps_the_string", R"(["\"\ud800"])", R"(["\"\ufffd"])"},
        SurrogateCase{"plain_escapes_kept", R"(["\u00e6\u0000\t"])", R"(["\u00e6\u0000\t"])"},
        SurrogateCase{"outside_strings_untouched", R"([1] \ud800)", R"([1] \ud800)"},
        SurrogateCase{"cut_escape_untouched", R"(["\ud8)", R"(["\ud8)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone surrogate still parses and arrives as the UTF-8 bytes of U+FFFD. Text that is not JSON
// comes back as a discarded value rather than an error, while nesting past the bound is an error
// carrying too_deep_text.
TEST(parse_message, reads_a_lone_surrogate_as_u_fffd_and_still_refuses_what_is_no_json) {
  auto parsed = parse_message(R"({"cmd":"x","args":{"t":"a\ud800b"}})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)["args"]["t"], "a\xEF\xBF\xBD" "b");
  auto broken = parse_message(R"({"cmd":"x","args":{"t":"a\ud800b"})");
  ASSERT_TRUE(broken);
  EXPECT_TRUE(broken->is_discarded());
  auto deep = parse_message(std::string(100, '[') + std::string(100, ']'));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, commands::too_deep_text);
}

// A message as the page sends it, through parsing and the dispatcher.
class a_message_with_a_lone_surrogate : public StoreTest {
 protected:
  // Parses the text as the page would send it and hands its cmd and args to the fixture's ok. A
  // failed parse records the failure and returns an empty Value so the test goes on.
  Value send(const std::string& text) {
    auto message = parse_message(text);
    EXPECT_TRUE(message && !message->is_discarded()) << text;
    if (!message || message->is_discarded()) return Value();
    return ok((*message)["cmd"].get<std::string>(), (*message)["args"]);
  }
};

TEST_F(a_message_with_a_lone_surrogate, stores_its_entry_with_u_fffd_in_that_text_alone) {
  // The description holds a lone high before a whole pair, and the evidence list holds a lone low,
  // so one stored entry shows both replacement and keeping.
  send(R"({"cmd":"upsert_entry","args":{"entry":{"date":"2026-03-04","minutes":60,"project":"Acme",)"
       R"("client":"Acme AS","description":"Review \ud83d of \ud83d\ude00","billable":true,"confidence":0.5,)"
       R"("status":"suggested","source":"ai","evidence":["\udc00 tail","kept"]}}})");
  const Value stored = ok("entries_for_date", {{"date", "2026-03-04"}});
  ASSERT_EQ(stored.size(), 1u);
  // Only the lone high became U+FFFD; the pair was joined into a single four-byte UTF-8 character.
  EXPECT_EQ(stored[0]["description"], "Review \xEF\xBF\xBD of \xF0\x9F\x98\x80");
  EXPECT_EQ(stored[0]["evidence"], Value::parse(R"(["\ufffd tail","kept"])"));
  EXPECT_EQ(stored[0]["project"], "Acme");
}

}  // namespace
}  // namespace pelmor::testing
