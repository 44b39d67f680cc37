/*
 * Prints the line to standard error; %.*s does not need the view to end in a null.
 */
#include "tracker/log.h"

#include <cstdio>

namespace pelmor::tracker {

void log_to_stderr(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace pelmor::tracker
