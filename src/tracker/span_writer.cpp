/*
 * Keeps at most one sample back in held_ and decides on each call whether to hold, store or drop
 * it. Both record and flush first read the newest span row and compare it with the copy taken when
 * the sample was held. Only an equal row lets the held end be written through extend_span. Any
 * other sample goes through tracker::record unchanged.
 */
#include "tracker/span_writer.h"

#include <string>
#include <utility>

namespace pelmor::tracker {
namespace {

void log_error(const LogSink& log, std::string_view what, const Error& e) {
  log(std::string("pelmor tracker: ") + std::string(what) + e.message);
}

}  // namespace

bool SpanWriter::held_row_is_newest(const std::optional<NewestSpan>& newest) const {
  return held_ && newest && *newest == held_->row;
}

SpanWriter::Outcome SpanWriter::record(db::Connection& conn, std::int64_t now, std::uint64_t idle_secs,
                                       std::uint64_t threshold, const Activity& activity,
                                       const LogSink& log) {
  const std::optional<NewestSpan> newest = read_newest_span(conn);
  // Either nothing is held or its row changed. In both cases the held end is let go, and the new
  // sample can become the held one if it would only extend the newest span.
  if (!held_row_is_newest(newest)) {
    held_.reset();
    if (newest && only_extends(*newest, now, idle_secs, threshold, activity)) {
      held_ = Held{*newest, now};
      return Outcome::held;
    }
    return tracker::record(conn, now, idle_secs, threshold, activity, log) ? Outcome::stored : Outcome::failed;
  }
  // The held end first, so that this sample is judged against the row as it
  // would stand had every sample been written at once.
  const Held held = *std::exchange(held_, std::nullopt);
  // The extension and the new sample share one transaction. The held end is already cleared, so a
  // failure here returns without retrying it later.
  auto tx = db::Transaction::begin(conn);
  if (!tx) {
    log_error(log, "span extend failed: ", tx.error());
    return Outcome::failed;
  }
  if (auto r = extend_span(conn, held.row.id, held.end); !r) {
    log_error(log, "span extend failed: ", r.error());
    return Outcome::failed;
  }
  // A failed record is still committed together with the extension. The held end is then stored
  // even though the outcome is failed.
  const bool recorded = tracker::record(conn, now, idle_secs, threshold, activity, log);
  if (auto r = tx->commit(); !r) {
    log_error(log, "span commit failed: ", r.error());
    return Outcome::failed;
  }
  return recorded ? Outcome::stored : Outcome::failed;
}

SpanWriter::Flushed SpanWriter::flush(db::Connection& conn, const LogSink& log) {
  if (!held_) return Flushed::none;
  const bool unchanged = held_row_is_newest(read_newest_span(conn));
  // held_ is cleared before any write, so every outcome, failed included, leaves nothing held.
  const Held held = *std::exchange(held_, std::nullopt);
  if (!unchanged) return Flushed::dropped;
  if (auto r = extend_span(conn, held.row.id, held.end); !r) {
    log_error(log, "span extend failed: ", r.error());
    return Flushed::failed;
  }
  return Flushed::stored;
}

}  // namespace pelmor::tracker
