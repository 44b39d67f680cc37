#pragma once
// Store files for the benchmarks, made once and kept beside the build: a day is
// 1,499 active spans of 24 s from 08:00 and one "Away" span over the night to
// 08:00 the next day (1,500 spans), and eight entries.
#include <cstdint>
#include <string>

namespace pelmor::bench {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kFirstDay = 1672617600;  // Monday 2023-01-02, 00:00 UTC
constexpr int kSpansPerDay = 1500;
constexpr int kEntriesPerDay = 8;

// Midnight starting day d (0 = the first day of every store).
constexpr std::int64_t day_start(int d) { return kFirstDay + d * kDay; }

// The path of a store of `days` days under dir, generating it when missing.
std::string ensure_store(const std::string& dir, int days);

}  // namespace pelmor::bench
