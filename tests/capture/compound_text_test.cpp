// COMPOUND_TEXT decoding without a display: each row is bytes as Xt, Motif,
// Tk or xterm write them, and the title they stand for.
#include "platform/linux/compound_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmor::platform::linux_impl {
namespace {

using namespace std::string_literals;

// One table row: a name for reports and test names, the raw title bytes, and the expected UTF-8
// result.
struct CompoundCase {
  const char* name;
  // A std::string rather than a C string, so bytes after a NUL survive; the last case relies on
  // this through an s literal.
  std::string bytes;
  std::string text;
};
// Prints only the name, which keeps raw bytes out of failure output.
void PrintTo(const CompoundCase& c, std::ostream* os) { *os << c.name; }

class CompoundText : public ::testing::TestWithParam<CompoundCase> {};

// Compares the whole decoded string, so a stray or dropped character fails the case too.
TEST_P(CompoundText, decodes_to_utf8) { EXPECT_EQ(compound_text_to_utf8(GetParam().bytes), GetParam().text); }

// The cases cover plain ASCII, the default right half, UTF-8 segments, other one- and two-byte
// sets in either half, extended segments named by text, direction marks, and inputs that must
// yield U+FFFD. Literals are split where the next character is a hex digit, so the preceding \x
// escape ends there. Each case's name becomes its test name, so names must stay unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompoundText,
    ::testing::Values(
        CompoundCase{"ascii", "make -j8", "make -j8"},
        CompoundCase{"latin1_right_half_by_default", "Caf\xe9 cr\xe8me", "Café crème"},
        CompoundCase{"utf8_segment", "invoice.ts \x1b%G\xe2\x80\x94\x1b%@ acme-portal", "invoice.ts — acme-portal"},
        CompoundCase{"utf8_segment_to_the_end", "a \x1b%G\xf0\x9f\x93\x85", "a 📅"},
        CompoundCase{"bad_utf8_in_a_segment_is_replaced", "\x1b%G\xe2\x80\x1b%@!", "\uFFFD!"},
        CompoundCase{"latin2_right_half", "\x1b-B\xb1\xe6 \x1b-A\xe9", "ąć é"},
        CompoundCase{"greek_right_half", "\x1b-F\xe1\xe2\xe3", "αβγ"},
        CompoundCase{"cyrillic_right_half", "\x1b-L\xbf\xe0\xd8\xd2\xd5\xe2", "Привет"},
        CompoundCase{"jis_x0208_in_the_left_half", "\x1b$(B\x46\x7c\x4b\x5c\x1b(B.txt", "日本.txt"},
        CompoundCase{"jis_x0208_in_the_right_half", "\x1b$)B\xc6\xfc\xcb\xdc", "日本"},
        CompoundCase{"gb2312_short_form", "\x1b$A\x56\x50\x4e\x44\x1b(B", "中文"},
        CompoundCase{"ksc5601_right_half", "\x1b$)C\xc7\xd1\xb1\xdb", "한글"},
        CompoundCase{"katakana_right_half", "\x1b)I\xb1\xb2", "ｱｲ"},
        CompoundCase{"jis_roman_left_half", "\x1b(J\\" "100\x1b(B\\", "¥100\\"},
        CompoundCase{"extended_segment", "\x1b%/1\x80\x8c" "iso8859-14\x02\xa1!", "Ḃ!"},
        CompoundCase{"extended_segment_named_with_a_suffix", "\x1b%/2\x80\x89" "big5-0\x02\xa4\xa4!", "中!"},
        CompoundCase{"direction_marks_carry_no_text", "\x9b" "2]abc\x9b]", "abc"},
        CompoundCase{"unknown_set_is_replaced_per_character", "\x1b-~\xa1\xa2x", "\uFFFD\uFFFDx"},
        CompoundCase{"unknown_extended_encoding", "\x1b%/1\x80\x89" "no-such\x02\xa1!", "\uFFFD!"},
        CompoundCase{"broken_escape", "a\x1b", "a\uFFFD"},
        CompoundCase{"cut_two_byte_character", "\x1b$(B\x46", "\uFFFD"},
        CompoundCase{"stray_c1_control", "a\x85z", "a\uFFFDz"},
        CompoundCase{"a_nul_ends_the_text", "first\0second"s, "first"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::platform::linux_impl
