#pragma once
// The daily reminder: once a local day, from the chosen time until six hours
// after it, a notification of the day's active time and waiting drafts.
#include "platform/notifier.h"
#include "reminder/clock.h"
#include "state/app_state.h"

namespace pelmor::reminder {

// Holds the connection lock for the whole check, the hand-over included. Every
// failure ends the check silently; a failed hand-over leaves the day unmarked
// so that the next check tries again.
void maybe_remind(AppState& state, platform::Notifier& notifier, const Clock& clock);

}  // namespace pelmor::reminder
