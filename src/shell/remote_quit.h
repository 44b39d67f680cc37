#pragma once
// `pelmor --quit`: asks the running instance, over the session bus, to quit as
// its "Quit Pelmor" does, and waits until it has left the bus, so that a launch
// right after it starts afresh. Never starts an instance.
#include <string_view>

namespace pelmor::shell {

// 0 when the instance quit or none was running; 1 (with a line on standard
// error) when the bus is unreachable or the instance did not quit in time.
int quit_running_instance(std::string_view app_id, const char* action, int wait_seconds = 10);

}  // namespace pelmor::shell
