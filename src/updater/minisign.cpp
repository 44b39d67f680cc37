#include "updater/minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "updater/base64.h"

namespace pelmor::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

bool init_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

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
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return make_error("cannot read " + path + ": " + std::strerror(errno));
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
  if (auto key = key_from_bytes(*bytes)) return *key;
  // The whole .pub file: its second line is the key.
  auto lines = lines_of(*bytes);
  if (lines.size() >= 2 && lines[0].starts_with(kUntrusted)) {
    if (auto inner = base64_decode(lines[1]))
      if (auto key = key_from_bytes(*inner)) return *key;
  }
  return make_error("update public key is not a minisign Ed25519 key");
}

Result<std::string> verify_file(const PublicKey& key, std::string_view signature, const std::string& path) {
  if (!init_sodium()) return make_error("the signature library did not start");
  auto lines = lines_of(signature);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return make_error("update signature is not a minisign signature");
  auto sig = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  if (!sig || !global) return make_error("update signature is not Base64");
  if (sig->size() != 74 || global->size() != crypto_sign_BYTES)
    return make_error("update signature has the wrong length");
  const std::string_view algorithm = std::string_view(*sig).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return make_error("update signature uses an unknown algorithm");
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0)
    return make_error("update signature was made with another key");
  const auto* signature_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  bool valid = false;
  if (algorithm == "ED") {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    auto read = read_pieces(path, [&](const unsigned char* p, size_t n) { crypto_generichash_update(&state, p, n); });
    if (!read) return read.error();
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, hash, sizeof hash);
    valid = crypto_sign_verify_detached(signature_bytes, hash, sizeof hash, key.key.data()) == 0;
  } else {
    std::vector<unsigned char> whole;
    auto read = read_pieces(path, [&](const unsigned char* p, size_t n) { whole.insert(whole.end(), p, p + n); });
    if (!read) return read.error();
    valid = crypto_sign_verify_detached(signature_bytes, whole.data(), whole.size(), key.key.data()) == 0;
  }
  if (!valid) return make_error("update signature does not match the archive");

  // The trusted comment is signed together with the signature itself.
  const std::string comment(lines[2].substr(kTrusted.size()));
  std::string signed_text(reinterpret_cast<const char*>(signature_bytes), crypto_sign_BYTES);
  signed_text += comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_text.data()), signed_text.size(),
                                  key.key.data()) != 0)
    return make_error("update signature's trusted comment was altered");
  return comment;
}

}  // namespace pelmor::updater
