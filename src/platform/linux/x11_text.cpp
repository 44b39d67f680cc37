#include "platform/linux/x11_text.h"

#include "platform/linux/compound_text.h"
#include "util/utf8.h"

namespace pelmor::platform::linux_impl {

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string text_property_to_utf8(std::string_view bytes, TextType type) {
  switch (type) {
    case TextType::Utf8: return util::to_valid_utf8(bytes);
    case TextType::Latin1: return latin1_to_utf8(bytes);
    case TextType::Compound: return compound_text_to_utf8(bytes);
  }
  return util::to_valid_utf8(bytes);
}

WmClass parse_wm_class(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  const std::string_view instance = bytes.substr(0, nul);
  std::string_view rest = nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1);
  rest = rest.substr(0, rest.find('\0'));
  return {latin1_to_utf8(instance), latin1_to_utf8(rest)};
}

}  // namespace pelmor::platform::linux_impl
