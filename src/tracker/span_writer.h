#pragma once
// The sampler thread's span step: `record`, writing about half as often. An
// extension of the newest span is held back for one tick and stored with the
// next sample, in one transaction, so a span that grows for an hour costs 360
// writes, not 720. A clean stop stores the held end (flush); a kill -9 loses
// at most the one sample held back.
//
//   tick:     1          2          3          4
//   stored:   [a    ]    [a    ]    [a        ][a        ]
//   held:                end 2                 end 4
#include <cstdint>
#include <optional>

#include "db/sqlite.h"
#include "tracker/log.h"
#include "tracker/record.h"

namespace pelmor::tracker {

class SpanWriter {
 public:
  enum class Outcome { stored, held, failed };
  // What flush did with the held end: nothing was held; it is in the file;
  // its row had changed or gone, so it was let go; its write failed (logged).
  enum class Flushed { none, stored, dropped, failed };

  // One sample, under the connection lock the caller holds; the arguments are
  // those of `record`. A sample that would only extend the newest span is held
  // back unless one is held already. Otherwise the held end, when its row is
  // still the newest and unchanged, is stored first and the sample then
  // recorded, both in one transaction; a held end whose row has changed or
  // gone (the span commands, another process) is dropped, so nothing written
  // since is undone. Write failures are logged as by `record`.
  Outcome record(db::Connection& conn, std::int64_t now, std::uint64_t idle_secs,
                 std::uint64_t threshold, const Activity& activity, const LogSink& log);

  // Stores the held end, if any (e.g. when sampling stops), under the same
  // rule as `record`: only onto its row, still the newest and unchanged. Held
  // no longer afterwards, whatever the outcome.
  Flushed flush(db::Connection& conn, const LogSink& log);

  bool holding() const { return held_.has_value(); }
  // The time of the sample held back, if any.
  std::optional<std::int64_t> held_end() const {
    return held_ ? std::optional<std::int64_t>(held_->end) : std::nullopt;
  }

 private:
  struct Held {
    NewestSpan row;  // as stored when the sample was held
    std::int64_t end;
  };
  // True when the held end's row is `newest`, unchanged since it was held.
  bool held_row_is_newest(const std::optional<NewestSpan>& newest) const;

  std::optional<Held> held_;
};

}  // namespace pelmor::tracker
