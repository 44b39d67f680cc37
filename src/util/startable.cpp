#include "util/startable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/os_error.h"

namespace pelmor::util {

Result<void> check_startable(const std::string& program) {
  struct stat st {};
  if (stat(program.c_str(), &st) != 0) return make_error(program + ": " + os_error(errno).message);
  // access() grants X_OK on a folder too, and to root on any file with one x bit.
  if (!S_ISREG(st.st_mode)) return make_error(program + ": not a program file");
  if (access(program.c_str(), X_OK) != 0) return make_error(program + ": " + os_error(errno).message);
  return {};
}

}  // namespace pelmor::util
