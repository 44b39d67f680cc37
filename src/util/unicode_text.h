#pragma once
// Scalar-by-scalar reading of UTF-8 text, and the Unicode white-space rules
// built on it.
#include <cstddef>
#include <string>
#include <string_view>

namespace pelmor::util {

struct Decoded {
  char32_t scalar;     // U+FFFD on a bad sequence
  std::size_t length;  // bytes consumed; on a bad sequence, the bad subpart
  bool ok;
};

// Decodes one scalar at text[pos] (pos < size), strictly: no overlong forms,
// no surrogates, nothing above U+10FFFF.
Decoded decode_at(std::string_view text, std::size_t pos);

// The Unicode White_Space property.
bool is_unicode_space(char32_t c);

// text without leading and trailing Unicode white space (the no-break space,
// the ideographic space … as well as ASCII blanks).
std::string trim_space(std::string_view text);

}  // namespace pelmor::util
