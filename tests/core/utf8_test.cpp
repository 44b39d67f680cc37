// Repair of invalid UTF-8: valid text passes unchanged, each broken sequence
// becomes one U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "util/utf8.h"

namespace pelmor::util {
namespace {

struct Utf8Case {
  const char* what;
  std::string input;
  std::string expected;
};

// gtest prints a parameter through PrintTo, so a failing case is labelled by its description
// rather than by raw, possibly invalid bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.what; }

class Utf8Repair : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, replaces_only_what_is_broken) {
  EXPECT_EQ(to_valid_utf8(GetParam().input), GetParam().expected);
}

// The UTF-8 encoding of U+FFFD, the replacement each broken sequence becomes.
const std::string R = "\xEF\xBF\xBD";

// As the expected values show, overlong, surrogate and above-maximum forms give one replacement
// per byte, while a sequence cut short by the end, by ASCII or by a new lead byte gives a single
// replacement and the next byte is read afresh; the NUL case passes an explicit length so the
// string keeps its zero.
INSTANTIATE_TEST_SUITE_P(
    util, Utf8Repair,
    ::testing::Values(
        Utf8Case{"empty", "", ""},
        Utf8Case{"ascii with NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
        Utf8Case{"two, three and four bytes", "Blåbær — 😀", "Blåbær — 😀"},
        Utf8Case{"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        Utf8Case{"lone continuation", "a\x80" "b", "a" + R + "b"},
        Utf8Case{"invalid lead bytes", "\xC0\xC1\xF5\xFF", R + R + R + R},
        Utf8Case{"overlong three-byte", "\xE0\x80\xAF", R + R + R},
        Utf8Case{"surrogate", "\xED\xA0\x80", R + R + R},
        Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        Utf8Case{"truncated at the end", "ok\xF0\x9F\x98", "ok" + R},
        Utf8Case{"truncated before ascii", "\xE2\x82" "x", R + "x"},
        Utf8Case{"truncated before a valid sequence", "\xE2\xC3\xA5", R + "å"}));

}  // namespace
}  // namespace pelmor::util
