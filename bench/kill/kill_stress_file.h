#pragma once
// The file a kill-stress trial starts from: a year of spans and entries, and one
// day about to be re-analysed (an old draft, `approved` approved entries, one
// exported and one dismissed). In WAL mode the log is left holding enough
// uncheckpointed pages that the store's own commit crosses the auto-checkpoint
// size, so a checkpoint runs inside it.
#include <nlohmann/json.hpp>
#include <string>

#include "state/app_state.h"

namespace pelmor::bench {

inline constexpr const char* kStressDay = "2024-06-03";

struct StressShape {
  int drafts = 189;
  int approved = 24;
  // The file stays in rollback-journal mode, as when the switch to WAL failed.
  bool rollback_journal = false;
};

// Makes the starting file under dir (pelmor.db and, in WAL mode, its -wal) and
// returns its path. Throws std::runtime_error on any failure.
std::string make_stress_file(const std::string& dir, const StressShape& shape);

// Copies the starting file and its -wal (never a -shm) to path; removes what a
// previous trial left at path first.
void copy_stress_file(const std::string& from, const std::string& path);

// The arguments of the store_analysis the trials run over the file at path.
nlohmann::json stress_store_args(const std::string& path, const StressShape& shape);

// Runs store_analysis through the dispatcher, as the program does; whether it succeeded.
bool dispatch_store(AppState& state, const nlohmann::json& args);

// Frames in the write-ahead log at path + "-wal"; 0 without one.
long wal_frames(const std::string& path);

}  // namespace pelmor::bench
