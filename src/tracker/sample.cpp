#include "tracker/sample.h"

#include <optional>

#include "tracker/record.h"
#include "tracker/span_writer.h"
#include "tracker/sample_settings.h"
#include "tracker/text.h"
#include "util/unicode_text.h"
#include "util/utf8.h"

namespace pelmor::tracker {
namespace {

constexpr std::string_view kUnknownApp = "Unknown";

// The frontmost window as it is recorded, or nothing when the sample is dropped.
std::optional<Activity> front_activity(AppState& state, platform::ActivityProbe& probe,
                                       std::string_view excluded_apps) {
  auto window = probe.front_window();
  if (!window) return std::nullopt;
  // The probe promises UTF-8; repairing again keeps bad bytes out of the store
  // whatever the probe.
  Activity activity{util::to_valid_utf8(window->app),
                    cut_scalars(util::trim_space(util::to_valid_utf8(window->title)), kMaxTitleScalars)};
  if (activity.app.empty()) activity.app = kUnknownApp;
  if (!activity.title.empty()) state.titles_ok.store(true);
  if (is_excluded(activity.app, excluded_apps)) return std::nullopt;
  return activity;
}

// One sample with `store` as its span step; `store` says whether the sample
// is in the file.
template <class Store>
void sample_with(AppState& state, platform::ActivityProbe& probe, const Clock& clock, const Store& store) {
  const std::int64_t now = clock();
  const auto idle = probe.idle_seconds();
  const std::uint64_t idle_secs = idle ? *idle : 0;
  const SampleSettings settings = read_sample_settings(*state.conn.lock());

  Activity activity;
  if (idle_secs < settings.idle_threshold) {
    auto front = front_activity(state, probe, settings.excluded_apps);
    if (!front) return;
    activity = std::move(*front);
  }
  // A failed write must not look like recording: the rail shows this time.
  const bool stored = store(*state.conn.lock(), now, idle_secs, settings.idle_threshold, activity);
  if (stored) state.last_sample_ts.store(now);
}

}  // namespace

void sample_once(AppState& state, platform::ActivityProbe& probe, const Clock& clock,
                 const LogSink& log) {
  sample_with(state, probe, clock, [&](db::Connection& conn, std::int64_t now, std::uint64_t idle_secs,
                                       std::uint64_t threshold, const Activity& activity) {
    return record(conn, now, idle_secs, threshold, activity, log);
  });
}

void sample_once(AppState& state, platform::ActivityProbe& probe, const Clock& clock, SpanWriter& writer,
                 const LogSink& log) {
  sample_with(state, probe, clock, [&](db::Connection& conn, std::int64_t now, std::uint64_t idle_secs,
                                       std::uint64_t threshold, const Activity& activity) {
    // A held sample is not in the file yet: should the next write fail, the
    // rail must not have shown it as recorded.
    return writer.record(conn, now, idle_secs, threshold, activity, log) == SpanWriter::Outcome::stored;
  });
}

void store_held(AppState& state, SpanWriter& writer, const LogSink& log) {
  const std::optional<std::int64_t> end = writer.held_end();
  if (!end) return;
  if (writer.flush(*state.conn.lock(), log) == SpanWriter::Flushed::stored) state.last_sample_ts.store(*end);
}

}  // namespace pelmor::tracker
