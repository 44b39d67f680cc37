#pragma once
// One sample of the frontmost activity, from the probes to the span step.
#include <cstddef>

#include "platform/activity_probe.h"
#include "reminder/clock.h"
#include "state/app_state.h"
#include "tracker/log.h"
#include "tracker/span_writer.h"

namespace pelmor::tracker {

// Titles are stored cut to this many scalar values.
inline constexpr std::size_t kMaxTitleScalars = 200;

// One sample: reads the clock and the idle time, the settings under the lock,
// the frontmost window without it, then runs `record` under the lock and, when
// the sample was stored, stores `now` in last_sample_ts. A failed window query
// or an excluded application drops the sample. Failures are logged, never
// returned; a failed write leaves last_sample_ts where it was.
void sample_once(AppState& state, platform::ActivityProbe& probe, const Clock& clock,
                 const LogSink& log = log_to_stderr);

// The same through the sampler thread's writer, which may hold the sample back
// until the next one (SpanWriter); last_sample_ts moves for a sample stored or
// held back, not for one whose write failed.
void sample_once(AppState& state, platform::ActivityProbe& probe, const Clock& clock, SpanWriter& writer,
                 const LogSink& log = log_to_stderr);

}  // namespace pelmor::tracker
