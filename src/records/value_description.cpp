/*
 * Builds the short phrase that reader messages use for a JSON value found: its kind, plus the
 * value itself for scalars. Floats pass through plain_decimal, which rewrites the shortest
 * round-trip scientific text into exponent-free decimal, and float_text adds the NaN and infinity
 * spellings and ".0" on whole numbers. Strings pass through string_literal, which decodes UTF-8
 * one code point at a time and escapes those picked out by the switch or by shown_escaped.
 */
#include "records/value_description.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace pelmor::records {
namespace {

// Plain decimal text of the shortest round-trip digits of a finite value.
std::string plain_decimal(double value) {
  char buf[32];
  // Scientific format with no precision gives the shortest digits that read back as the same
  // double, and 32 bytes hold any such text.
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  const std::string_view sci(buf, static_cast<std::size_t>(end - buf));  // "-d.ddde+XX"
  const std::size_t e = sci.find('e');
  const bool negative = sci.front() == '-';
  std::string digits;
  for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  // Example: 12.5 gives "1.25e+01", so digits "125", count 3 and exponent 1; the middle branch
  // then writes "12", ".", "5".
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const int count = static_cast<int>(digits.size());

  std::string out = negative ? "-" : "";
  // The decimal point falls at or after the last digit: 1e3 is "1e+03", digits "1", exponent 3,
  // giving "1" and then three zeros.
  if (exponent >= count - 1) {  // whole: digits, then zeros
    out += digits;
    out.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
  } else if (exponent >= 0) {
    out += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
    out += '.';
    out += digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

std::string float_text(double value) {
  // Non-finite values are handled first because plain_decimal assumes a finite value.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string text = plain_decimal(value);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// Controls, separators other than the blank, and the common format characters:
// shown escaped so that the message shows what was sent.
bool shown_escaped(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;  // C0, DEL, C1
  if (c == 0xa0 || c == 0xad || c == 0x1680 || c == 0x180e || c == 0x202f || c == 0x205f ||
      c == 0x3000 || c == 0xfeff) {
    return true;
  }
  if (c >= 0x2000 && c <= 0x200f) return true;  // spaces, zero-width and direction marks
  if (c >= 0x2028 && c <= 0x202e) return true;  // line/paragraph separators, embeddings
  if (c >= 0x2060 && c <= 0x206f) return true;  // word joiner, invisible operators, isolates
  if (c >= 0xe000 && c <= 0xf8ff) return true;  // private use
  return c >= 0xfff9 && c <= 0xfffb;            // interlinear annotation
}

// Decodes one code point of valid UTF-8 at s[i] and advances i past it.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // Sequence length comes from the lead byte; the mask keeps its payload bits, e.g. 0x7f >> 2 is
  // 0x1f for a two-byte lead.
  const std::size_t n = b0 < 0x80 ? 1 : b0 < 0xe0 ? 2 : b0 < 0xf0 ? 3 : 4;
  char32_t c = n == 1 ? b0 : b0 & (0x7f >> n);
  // The i + k bound stops a sequence cut short at the end of the view from being read past it.
  for (std::size_t k = 1; k < n && i + k < s.size(); ++k) {
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  }
  i += n;
  return c;
}

std::string string_literal(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = next_code_point(text, i);
    // Named escapes are taken before shown_escaped; NUL must be caught here because the hex loop
    // writes no digits for 0.
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (!shown_escaped(c)) {
      // Characters shown as they are keep their original bytes rather than being re-encoded.
      out.append(text.substr(start, i - start));
      continue;
    }
    std::string hex;
    for (char32_t v = c; v != 0; v >>= 4) hex.insert(hex.begin(), kHex[v & 0xf]);
    out += "\\u{" + hex + "}";
  }
  return out + "\"";
}

}  // namespace

std::string describe(const nlohmann::json& value) {
  using nlohmann::json;
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string: return "string " + string_literal(value.get_ref<const std::string&>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    // Every other value type is reported as bytes.
    default: return "bytes";
  }
}

}  // namespace pelmor::records
