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
// until the next one (SpanWriter). last_sample_ts moves only when the sample is
// in the file, so a held one moves it when it is stored with the next sample
// (or by store_held), never when it is dropped or its write fails.
void sample_once(AppState& state, platform::ActivityProbe& probe, const Clock& clock, SpanWriter& writer,
                 const LogSink& log = log_to_stderr);

// Stores the sample the writer holds back, if any (a pause, a quit), and then
// moves last_sample_ts to it; one dropped (its span changed meanwhile) or whose
// write failed leaves last_sample_ts where it was. Takes the connection lock
// only when something is held.
void store_held(AppState& state, SpanWriter& writer, const LogSink& log = log_to_stderr);

}  // namespace pelmor::tracker
