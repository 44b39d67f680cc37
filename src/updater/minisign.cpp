/*
 * Parses minisign public keys and signature files and checks them with libsodium's Ed25519
 * detached verification. read_public_key and read_signature turn text into PublicKey and Signature
 * values. signed_comment then checks the key id and the signature over the trusted comment.
 * verify_file runs both steps before it hashes or loads the archive itself. comment_version pulls
 * the version field from a comment that signed_comment has already verified. libsodium is started
 * once through init_sodium, directly from read_public_key and signed_comment.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "updater/base64.h"

namespace pelmor::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

bool init_sodium() {
  // The function-local static runs sodium_init only on the first call, and C++ makes that
  // initialisation thread-safe. Later calls return the stored outcome, so a failed start stays
  // failed.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Splits on "\n" and drops one trailing "\r" per line, so CRLF text parses the same. A final
// newline adds no empty line: "a\r\nb\n" gives {"a","b"}. The views point into text, which must
// outlive the result.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::optional<PublicKey> key_from_bytes(std::string_view bytes) {
  // A key is exactly 42 bytes: the two-byte "Ed" tag, an 8-byte key id at offset 2 and the 32-byte
  // Ed25519 key at offset 10 (2+8+32=42).
  if (bytes.size() != 42 || bytes.substr(0, 2) != "Ed") return std::nullopt;
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes.data() + 2, 8);
  std::memcpy(key.key.data(), bytes.data() + 10, 32);
  return key;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads the file in pieces, handing each to take.
template <class Take>
Result<void> read_pieces(const std::string& path, Take take) {
  // FileCloser closes the file on every return path, including the error returns below.
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return make_error("cannot read " + path + ": " + std::strerror(errno));
  // Reads 64 KiB (1 << 16) at a time, so memory stays fixed whatever the file size. fread
  // returning 0 ends the loop on both end of file and error, and ferror then tells the two apart.
  std::vector<unsigned char> buffer(1 << 16);
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), f.get())) > 0) take(buffer.data(), n);
  if (std::ferror(f.get())) return make_error("cannot read " + path);
  return {};
}

}  // namespace

Result<PublicKey> read_public_key(std::string_view text) {
  if (!init_sodium()) return make_error("the signature library did not start");
  auto bytes = base64_decode(text);
  if (!bytes) return make_error("update public key is not Base64");
  // The decoded bytes are first tried as the 42-byte key itself; only when they are not a key are
  // they read as a whole .pub file.
  if (auto key = key_from_bytes(*bytes)) return *key;
  // The whole .pub file: its second line is the key.
  auto lines = lines_of(*bytes);
  if (lines.size() >= 2 && lines[0].starts_with(kUntrusted)) {
    if (auto inner = base64_decode(lines[1]))
      if (auto key = key_from_bytes(*inner)) return *key;
  }
  return make_error("update public key is not a minisign Ed25519 key");
}

Result<Signature> read_signature(std::string_view text) {
  auto lines = lines_of(text);
  // The four lines must come in this order: untrusted comment, signature, trusted comment, comment
  // signature. Lines after the fourth are ignored.
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return make_error("update signature is not a minisign signature");
  auto sig = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  if (!sig || !global) return make_error("update signature is not Base64");
  // 74 bytes is the 2-byte algorithm tag, 8-byte key id and 64-byte signature (2+8+64). The fourth
  // line must decode to the bare 64-byte comment signature.
  if (sig->size() != 74 || global->size() != crypto_sign_BYTES)
    return make_error("update signature has the wrong length");
  const std::string_view algorithm = std::string_view(*sig).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return make_error("update signature uses an unknown algorithm");
  Signature out;
  // Only "ED" marks the pre-hashed form; verify_file reads this flag to choose between streaming a
  // hash and loading the file whole.
  out.prehashed = algorithm == "ED";
  std::memcpy(out.key_id.data(), sig->data() + 2, 8);
  std::memcpy(out.signature.data(), sig->data() + 10, crypto_sign_BYTES);
  // The trusted comment is kept byte for byte after its prefix, because signed_comment verifies
  // exactly these bytes.
  out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::memcpy(out.comment_signature.data(), global->data(), crypto_sign_BYTES);
  return out;
}

Result<std::string> signed_comment(const PublicKey& key, const Signature& signature) {
  if (!init_sodium()) return make_error("the signature library did not start");
  // Comparing key ids first gives a clear message for a signature from another key before any
  // verification runs.
  if (signature.key_id != key.key_id) return make_error("update signature was made with another key");
  // The trusted comment is signed together with the signature itself.
  std::string signed_text(reinterpret_cast<const char*>(signature.signature.data()), crypto_sign_BYTES);
  // The signed message is the 64 raw signature bytes followed by the comment text, so changing
  // either one makes verification fail.
  signed_text += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.comment_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_text.data()), signed_text.size(),
                                  key.key.data()) != 0)
    return make_error("update signature's trusted comment was altered");
  return signature.trusted_comment;
}

std::optional<std::string> comment_version(std::string_view comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string> found;
  size_t at = 0;
  // Fields are split on single spaces or tabs. Repeated blanks yield empty fields, which never
  // start with "version:". "file:a version:0.2.0" gives "0.2.0", while "version:1 version:2" gives
  // nothing, so a second field cannot override the first.
  while (at < comment.size()) {
    size_t end = comment.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = comment.size();
    std::string_view field = comment.substr(at, end - at);
    if (field.starts_with(kField)) {
      if (found) return std::nullopt;
      found = std::string(field.substr(kField.size()));
    }
    at = end + 1;
  }
  return found;
}

Result<std::string> verify_file(const PublicKey& key, std::string_view text, const std::string& path,
                                std::uint64_t legacy_limit) {
  // The signature text and its trusted comment are checked before the archive is touched, so a
  // wrong key or an altered comment fails without reading the file.
  auto signature = read_signature(text);
  if (!signature) return signature.error();
  auto comment = signed_comment(key, *signature);
  if (!comment) return comment.error();
  const unsigned char* signature_bytes = signature->signature.data();

  bool valid = false;
  if (signature->prehashed) {
    crypto_generichash_state state;
    // Unkeyed BLAKE2b (libsodium's generichash) with the 64-byte maximum output; the signature is
    // then checked over that hash, not over the file.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    auto read = read_pieces(path, [&](const unsigned char* p, size_t n) { crypto_generichash_update(&state, p, n); });
    if (!read) return read.error();
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, hash, sizeof hash);
    valid = crypto_sign_verify_detached(signature_bytes, hash, sizeof hash, key.key.data()) == 0;
  } else {
    std::error_code ec;
    // In the "Ed" form the whole file must be held in memory, so its size is checked against
    // legacy_limit first; the default is 16 MiB (16 << 20).
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return make_error("cannot read " + path + ": " + ec.message());
    if (size > legacy_limit) return make_error("update signature is in the legacy form, which is refused for large files");
    std::vector<unsigned char> whole;
    // reserve sizes the buffer once from the reported size; read_pieces still appends whatever it
    // actually reads.
    whole.reserve(size);
    auto read = read_pieces(path, [&](const unsigned char* p, size_t n) { whole.insert(whole.end(), p, p + n); });
    if (!read) return read.error();
    valid = crypto_sign_verify_detached(signature_bytes, whole.data(), whole.size(), key.key.data()) == 0;
  }
  if (!valid) return make_error("update signature does not match the archive");
  // On success the caller gets the verified trusted comment, ready to pass to comment_version.
  return *comment;
}

}  // namespace pelmor::updater
