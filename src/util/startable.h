#pragma once
// Whether a program file can be executed by this process.
#include <string>

#include "util/result.h"

namespace pelmor::util {

// Nothing when `program` (links followed) is a regular file this process may
// execute; else why not, as "{program}: {system error}" or "{program}: not a
// program file".
Result<void> check_startable(const std::string& program);

}  // namespace pelmor::util
