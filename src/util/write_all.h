#pragma once
// Writes every byte to a file descriptor, going on after interrupted and short
// writes; the system's error otherwise (see os_error).
#include <string_view>

#include "util/result.h"

namespace pelmor::util {

Result<void> write_all(int fd, std::string_view bytes);

}  // namespace pelmor::util
