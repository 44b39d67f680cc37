#pragma once
// Starting the program again in place of this process (an update's relaunch).
#include <string>
#include <vector>

#include "util/result.h"

namespace pelmor::shell {

// The program a restart starts, or why it cannot: the installed program link,
// so that a version installed meanwhile is the one that starts; a copy outside
// the installed layout starts itself again. Checked before the loop is ended,
// so that a restart that cannot happen is refused rather than quitting.
Result<std::string> restart_target();

// Execs the program (argv as given), with the settings this program put in its
// environment taken out. Should that exec fail, this executable is started again
// instead; only when that fails too does the process end, with status 1.
[[noreturn]] void restart_program(const std::vector<std::string>& argv);

}  // namespace pelmor::shell
