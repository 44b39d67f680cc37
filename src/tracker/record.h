#pragma once
// The span step of a sample: extends, cuts back or inserts rows of `spans`.
//
//   same activity, on time:        [a    ]       -> [a          ]
//   another activity:              [a    ]       -> [a    ][b   ]
//   found away after idle_secs:    [a          ] -> [a   ][Away ]
#include <cstdint>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "tracker/log.h"

namespace pelmor::tracker {

inline constexpr std::string_view kAwayApp = "Away";

// The frontmost window as the span step records it.
struct Activity {
  std::string app;
  std::string title;
};

// Runs under the connection lock, which the caller holds. `now` and `idle_secs`
// are whole seconds. The sample is idle when idle_secs >= threshold; it is then
// recorded as "Away" with no title and `activity` is not used. Write failures go
// to `log` as "pelmor tracker: …" lines and the rest of the step still runs.
// Returns false when any write failed, true when the sample is in the store
// (also when it needed no write: the clock went back).
bool record(db::Connection& conn, std::int64_t now, std::uint64_t idle_secs,
            std::uint64_t threshold, const Activity& activity,
            const LogSink& log = log_to_stderr);

}  // namespace pelmor::tracker
