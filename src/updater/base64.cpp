/*
 * Decodes standard padded Base64 into bytes with sodium_base642bin. Any input libsodium rejects
 * returns nothing.
 */
#include "updater/base64.h"

#include <sodium.h>

namespace pelmor::updater {

std::optional<std::string> base64_decode(std::string_view text) {
  // Each 4 characters give at most 3 bytes. The extra 3 cover a length that is not a multiple of
  // 4; for example, 8 characters get a 9-byte buffer.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace pelmor::updater
