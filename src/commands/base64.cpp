#include "commands/base64.h"

#include <array>
#include <cstdint>

namespace pelmor::commands {
namespace {

constexpr std::int8_t kNotInAlphabet = -1;

constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> t{};
  t.fill(kNotInAlphabet);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  }
  return t;
}
constexpr auto kTable = make_table();

// Printable characters as themselves, the rest as \xNN, so a fault in binary
// junk still reads clearly in a toast.
std::string describe(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7f) return std::string(1, c);
  constexpr char hex[] = "0123456789abcdef";
  return std::string("\\x") + hex[u >> 4] + hex[u & 0xf];
}

Error symbol_error(std::string_view what, std::string_view text, std::size_t offset) {
  return make_error(std::string(what) + " " + describe(text[offset]) + " at offset " +
                    std::to_string(offset));
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  // Count the trailing padding; "=" anywhere else is a fault.
  std::size_t pad = 0;
  while (pad < text.size() && pad < 3 && text[text.size() - 1 - pad] == '=') ++pad;
  const std::size_t body = text.size() - pad;
  for (std::size_t i = 0; i < body; ++i) {
    if (text[i] == '=') return make_error("Invalid padding");
    if (kTable[static_cast<unsigned char>(text[i])] == kNotInAlphabet) {
      return symbol_error("Invalid symbol", text, i);
    }
  }
  if (text.size() % 4 == 1 && pad == 0) return make_error("Invalid input length");
  // Canonical padding: the whole text is quads, the last quad holds 2 or 3
  // symbols before its padding.
  if (text.size() % 4 != 0 || pad > 2) return make_error("Invalid padding");

  std::string out;
  out.reserve(body / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < body; ++i) {
    acc = (acc << 6) | static_cast<std::uint32_t>(kTable[static_cast<unsigned char>(text[i])]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  // The 2 or 4 bits left over after the last symbol carry no data.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
    return symbol_error("Invalid last symbol", text, body - 1);
  }
  return out;
}

}  // namespace pelmor::commands
