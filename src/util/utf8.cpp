#include "util/utf8.h"

#include <cstddef>

namespace pelmor::util {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Lead {
  std::size_t length;     // bytes of the whole sequence; 0: not a lead byte
  unsigned char lo, hi;   // allowed range of the second byte
};

// RFC 3629 bounds: no overlongs, no surrogates, nothing above U+10FFFF.
Lead lead_of(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes from i belong to the sequence its lead byte starts (at least 1).
// Equal to the lead's length when the sequence is complete and valid.
std::size_t matched_length(std::string_view s, std::size_t i, const Lead& lead) {
  std::size_t n = 1;
  while (n < lead.length && i + n < s.size()) {
    const auto b = static_cast<unsigned char>(s[i + n]);
    const unsigned char lo = n == 1 ? lead.lo : 0x80;
    const unsigned char hi = n == 1 ? lead.hi : 0xBF;
    if (b < lo || b > hi) break;
    ++n;
  }
  return n;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Lead lead = lead_of(static_cast<unsigned char>(bytes[i]));
    const std::size_t n = matched_length(bytes, i, lead);
    if (n == lead.length) {
      out.append(bytes.substr(i, n));
    } else {
      // One replacement per maximal broken prefix, as Unicode recommends.
      out.append(kReplacement);
    }
    i += n;
  }
  return out;
}

}  // namespace pelmor::util
