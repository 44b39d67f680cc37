#pragma once
// The text of a failed system call, as every file error reads:
// "{description} (os error {n})", e.g. "Permission denied (os error 13)".
#include "util/result.h"

namespace pelmor::util {

Error os_error(int code);

}  // namespace pelmor::util
