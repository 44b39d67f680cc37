#pragma once
// The two settings every sample reads: the idle threshold and the exclusion list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace pelmor::tracker {

inline constexpr std::uint64_t kDefaultIdleThreshold = 300;
inline constexpr std::string_view kDefaultExcludedApps = "1Password, Bitwarden, KeePassXC";

struct SampleSettings {
  std::uint64_t idle_threshold = kDefaultIdleThreshold;
  std::string excluded_apps{kDefaultExcludedApps};
};

// An unsigned 64-bit decimal: digits with an optional leading "+", nothing else.
// Anything else (missing, empty, a lone sign, a blank, a minus, an overflow)
// gives the default of 300.
std::uint64_t parse_idle_threshold(const std::optional<std::string>& stored);

// Reads idle_threshold_secs and excluded_apps; the caller holds the lock.
SampleSettings read_sample_settings(db::Connection& conn);

// Whether the application is excluded: the list is split at ",", each item
// trimmed and lower-cased; items under 2 bytes are ignored; an item that is
// contained in the lower-cased application name excludes it.
bool is_excluded(std::string_view app, std::string_view excluded_apps);

}  // namespace pelmor::tracker
