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
// "ED" signs the file's BLAKE2b-512 hash (minisign's pre-hashed form, the default
// of recent releases) and is checked as the file streams; "Ed" signs the file
// itself, which must then be held whole, so it is refused past a small size.
//
// A release's trusted comment carries its version as one of its blank-separated
// fields: "timestamp:1765000000 file:pelmor-0.2.0.tar.gz version:0.2.0".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::updater {

// The largest file the "Ed" form is checked for.
inline constexpr std::uint64_t kLegacySignatureLimit = 16ull << 20;

struct PublicKey {
  std::array<unsigned char, 8> key_id;
  std::array<unsigned char, 32> key;
};

Result<PublicKey> read_public_key(std::string_view text);

struct Signature {
  bool prehashed = true;  // "ED"
  std::array<unsigned char, 8> key_id;
  std::array<unsigned char, 64> signature;
  std::string trusted_comment;
  std::array<unsigned char, 64> comment_signature;
};

// The parts of a signature file's text, or why it is not one.
Result<Signature> read_signature(std::string_view text);

// The trusted comment when key made the signature and signed that comment: known
// before the file is there.
Result<std::string> signed_comment(const PublicKey& key, const Signature& signature);

// The text after "version:" in the comment's one version field; nothing when
// there is no such field or more than one.
std::optional<std::string> comment_version(std::string_view comment);

// The trusted comment when signature is a valid signature by key over the file
// at path; else why not. The file is read in pieces; in the "Ed" form only up to
// legacy_limit bytes.
Result<std::string> verify_file(const PublicKey& key, std::string_view signature, const std::string& path,
                                std::uint64_t legacy_limit = kLegacySignatureLimit);

}  // namespace pelmor::updater
