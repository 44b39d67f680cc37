#pragma once
// Strict standard Base64 (RFC 4648 §4): the alphabet A-Z a-z 0-9 + /, canonical
// "=" padding required, nothing else allowed (no line breaks, no spaces), and the
// spare bits of the last symbol must be zero. Anything looser would let two
// different texts stand for the same file.
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::commands {

// The decoded bytes, or a description of the first fault found:
//   "Invalid input length"                 a length of 4n+1 symbols
//   "Invalid padding"                      "=" missing, misplaced or too many
//   "Invalid symbol {c} at offset {i}"     a character outside the alphabet
//   "Invalid last symbol {c} at offset {i}" non-zero spare bits
Result<std::string> decode_base64(std::string_view text);

}  // namespace pelmor::commands
