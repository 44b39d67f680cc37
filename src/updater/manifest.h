#pragma once
// The update manifest at the build-time endpoint:
//   {"version": "0.2.0", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/pelmor-0.2.0.tar.gz",
//                                   "signature": "<Base64 of the .minisig file>",
//                                   "size": 41234567}}}
// ("size", the archive's length in bytes, is optional.)
// An answer of 204 means no update; any other status outside 2xx is a failure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::updater {

inline constexpr std::string_view kPlatformKey = "linux-x86_64";

struct Release {
  std::string version;
  std::string current_version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // the minisign signature file's text
  std::optional<std::uint64_t> size;  // the archive's length, when the manifest states it
};

// The release to install, nothing when there is no newer one (204, or a version
// not strictly newer than running), or why the answer is unusable: not JSON, no
// semantic version, no entry for platform, a missing url or signature, a size
// that is not a positive whole number.
Result<std::optional<Release>> read_manifest(int status, std::string_view body, std::string_view platform,
                                             std::string_view running);

}  // namespace pelmor::updater
