/*
 * Checks an update server's answer in a fixed order and builds a Release from it. The status comes
 * first, then the JSON shape, the version and the platform entry. Only after that does it check
 * whether the version is newer. The url, signature and size are checked only for a newer release,
 * so an older manifest with a broken entry still reads as no update.
 */
#include "updater/manifest.h"

#include <nlohmann/json.hpp>

#include "updater/base64.h"
#include "updater/semver.h"

namespace pelmor::updater {
namespace {

using Json = nlohmann::json;

std::optional<std::string> text_member(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

Result<std::optional<Release>> read_manifest(int status, std::string_view body, std::string_view platform,
                                             std::string_view running) {
  if (status == 204) return std::optional<Release>();
  if (status < 200 || status > 299) return make_error("update check failed: HTTP " + std::to_string(status));
  // Parsing with exceptions off yields a discarded value on bad JSON instead of throwing.
  Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return make_error("update manifest is not a JSON object");
  auto version = text_member(json, "version");
  if (!version || !parse_version(*version)) return make_error("update manifest has no semantic version");
  auto platforms = json.find("platforms");
  // The platform entry is required even when no update follows, so a manifest without this
  // platform is an error rather than "no update".
  if (platforms == json.end() || !platforms->is_object() || !platforms->contains(platform) ||
      !(*platforms)[std::string(platform)].is_object())
    return make_error("update manifest has no entry for " + std::string(platform));
  // An equal or older version gives no release.
  if (!is_newer(*version, running)) return std::optional<Release>();
  const Json& entry = (*platforms)[std::string(platform)];
  auto url = text_member(entry, "url");
  auto signature = text_member(entry, "signature");
  if (!url || url->empty()) return make_error("update manifest has no download url");
  if (!signature) return make_error("update manifest has no signature");
  // The signature is decoded here, so a bad one is refused before any download. Release keeps the
  // decoded text.
  auto signature_text = base64_decode(*signature);
  if (!signature_text) return make_error("update signature is not Base64");
  std::optional<std::uint64_t> size;
  if (auto it = entry.find("size"); it != entry.end()) {
    // is_number_unsigned is false for negative and fractional numbers, so those are refused. A
    // size of 0 is refused as well.
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() == 0)
      return make_error("update manifest has a size that is not a number of bytes");
    size = it->get<std::uint64_t>();
  }
  Release release;
  release.version = *version;
  release.current_version = std::string(running);
  // notes and pub_date are optional; they become empty when absent or not strings.
  release.notes = text_member(json, "notes").value_or("");
  release.pub_date = text_member(json, "pub_date").value_or("");
  release.url = *url;
  release.signature = *signature_text;
  release.size = size;
  return std::optional<Release>(std::move(release));
}

}  // namespace pelmor::updater
