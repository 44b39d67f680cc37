/*
 * Sets SIGXFSZ to ignored for the whole process; children inherit this across fork and exec.
 */
#include "util/file_size_limit.h"

#include <csignal>

namespace pelmor::util {

void fail_writes_past_the_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace pelmor::util
