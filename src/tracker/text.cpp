/*
 * Walks UTF-8 one scalar at a time with util::decode_at. cut_scalars only counts scalars; to_lower
 * maps each one to lower case and encodes it back. ASCII is lowered directly, and other scalars go
 * to towlower_l with a C.UTF-8 locale that is created once.
 */
#include "tracker/text.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "util/unicode_text.h"

namespace pelmor::tracker {
namespace {

using util::decode_at;
using util::Decoded;

// Encodes by range: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, else 4. For example, U+00C9
// becomes 0xC3 0x89.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// C.UTF-8 gives Unicode case data whatever locale the process runs in.
locale_t utf8_locale() {
  // The locale is created on the first call and kept for the whole process. When C.UTF-8 is not
  // available, newlocale returns (locale_t)0.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t lower_scalar(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  const locale_t locale = utf8_locale();
  // Without the locale, non-ASCII scalars stay as they are, so only ASCII is lowered.
  if (locale == static_cast<locale_t>(0)) return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

}  // namespace

std::string cut_scalars(std::string_view text, std::size_t max_scalars) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < max_scalars && pos < text.size(); ++n) {
    // Advances by whole encoded scalars, so the cut never splits a multi-byte sequence. For
    // example, "héllo" cut to 2 gives "hé", which is 3 bytes.
    pos += decode_at(text, pos).length;
  }
  return std::string(text.substr(0, pos));
}

std::string to_lower(std::string_view text) {
  std::string out;
  // The input length is only a guess, because a lower-case scalar can encode to a different number
  // of bytes.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Decoded d = decode_at(text, pos);
    append_utf8(out, lower_scalar(d.scalar));
    pos += d.length;
  }
  return out;
}

}  // namespace pelmor::tracker
