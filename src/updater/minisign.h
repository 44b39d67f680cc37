#pragma once
// minisign signatures (Ed25519), checked before an update archive is opened.
//
// Public key: Base64 of "Ed" + key id (8 bytes) + key (32 bytes), given either as
// that line alone or as Base64 of minisign's whole .pub file.
// Signature file:
//   untrusted comment: <text>
//   <Base64 of "Ed" or "ED" + key id + 64-byte signature>
//   trusted comment: <text>
//   <Base64 of the 64-byte signature over signature + trusted comment>
// "Ed" signs the file itself; "ED" signs its BLAKE2b-512 hash (minisign's
// pre-hashed form, the default of recent releases).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::updater {

struct PublicKey {
  std::array<unsigned char, 8> key_id;
  std::array<unsigned char, 32> key;
};

Result<PublicKey> read_public_key(std::string_view text);

// The trusted comment when signature is a valid signature by key over the file
// at path; else why not. The whole file is read; nothing else is done with it.
Result<std::string> verify_file(const PublicKey& key, std::string_view signature, const std::string& path);

}  // namespace pelmor::updater
