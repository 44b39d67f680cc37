#pragma once
// The stress day as each kind of reader sees it after a trial: the program
// reopening the file, a read-only opener, pelmor.db copied with and without
// its log, and ?immutable=1 (which ignores the log).
#include <sqlite3.h>

#include <string>
#include <vector>

#include "kill_stress_file.h"

namespace pelmor::bench {

enum class DayState {
  before,      // the day as seeded: the old draft and the approved entries
  stored,      // the day as stored: the new drafts, no approved entries
  mixed,       // new drafts beside approved entries
  other,       // neither, yet no new draft beside an approved entry
  unreadable,  // the reader got an error
};

const char* day_state_name(DayState state);

struct DayView {
  std::string reader;
  DayState state = DayState::unreadable;
  bool corrupt = false;  // quick_check found a fault in the file
  std::string detail;    // the day's counts, or the error
};

// The day in the open connection db, by one read; check_file also runs quick_check.
DayView read_day(std::string reader, sqlite3* db, const StressShape& shape, bool check_file = true);

// Every reader's view of the day in the file at path, in an order where no
// reader changes what a later one reads (the program's reopen, which may roll
// back a hot journal, last). Copies go under scratch.
std::vector<DayView> read_views(const std::string& path, const std::string& scratch, const StressShape& shape);

}  // namespace pelmor::bench
