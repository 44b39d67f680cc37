/*
 * decode_at reads one UTF-8 scalar under strict bounds, and trim_space walks the text with it to
 * drop white space at both ends. E2 82 AC traces as scalar 2, then 130, then 8364 (U+20AC).
 */
#include "util/unicode_text.h"

namespace pelmor::util {

constexpr char32_t kReplacement = 0xFFFD;

Decoded decode_at(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t need = 0;
  char32_t scalar = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, scalar = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, scalar = lead & 0x0F;
    // E0 needs a second byte of at least A0 (no overlongs), ED at most 9F (no surrogates).
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, scalar = lead & 0x07;
    // F0 needs a second byte of at least 90 (no overlongs), F4 at most 8F (nothing above
    // U+10FFFF).
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  std::size_t i = 1;
  for (; i <= need; ++i) {
    // A truncated sequence consumes what it has: E2 82 at the end of text gives length 2.
    if (pos + i >= text.size()) return {kReplacement, i, false};
    const unsigned char b = byte(pos + i);
    const unsigned char min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
    // The bad byte is not consumed: E2 41 gives length 1, and the next call decodes the 'A'.
    if (b < min || b > max) return {kReplacement, i, false};
    scalar = (scalar << 6) | (b & 0x3F);
  }
  return {scalar, need + 1, true};
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string trim_space(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    const Decoded d = decode_at(text, begin);
    if (!is_unicode_space(d.scalar)) break;
    begin += d.length;
  }
  // Walk forward to find the end of the last non-space scalar.
  std::size_t last_end = begin;
  for (std::size_t pos = begin; pos < end;) {
    const Decoded d = decode_at(text, pos);
    pos += d.length;
    // A bad sequence decodes to U+FFFD, which is not white space, so it is kept.
    if (!is_unicode_space(d.scalar)) last_end = pos;
  }
  // All-space text leaves begin equal to last_end, which gives an empty string.
  return std::string(text.substr(begin, last_end - begin));
}

}  // namespace pelmor::util
