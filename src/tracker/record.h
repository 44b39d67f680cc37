#pragma once
// The span step of a sample: extends, cuts back or inserts rows of `spans`.
//
//   same activity, on time:        [a    ]       -> [a          ]
//   another activity:              [a    ]       -> [a    ][b   ]
//   found away after idle_secs:    [a          ] -> [a   ][Away ]
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "tracker/log.h"
#include "util/result.h"

namespace pelmor::tracker {

inline constexpr std::string_view kAwayApp = "Away";

// The frontmost window as the span step records it.
struct Activity {
  std::string app;
  std::string title;
};

// The newest row of `spans` (highest id): the one the sampler extends.
struct NewestSpan {
  std::int64_t id;
  std::int64_t end_ts;
  std::string app;
  std::string title;
  bool idle;
  bool operator==(const NewestSpan&) const = default;
};

// The newest span, or nothing when there is none or it cannot be read.
std::optional<NewestSpan> read_newest_span(db::Connection& conn);

// True when `record` of this sample would do nothing but move the end of
// `last`, the newest span, to `now`.
bool only_extends(const NewestSpan& last, std::int64_t now, std::uint64_t idle_secs,
                  std::uint64_t threshold, const Activity& activity);

// Moves the end of span `id` to `end`.
Result<void> extend_span(db::Connection& conn, std::int64_t id, std::int64_t end);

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
