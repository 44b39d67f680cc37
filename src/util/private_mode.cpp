/*
 * The 07777 mask keeps the special bits; chmod runs only when a group or other bit is set, e.g.
 * 0644 becomes 0600.
 */
#include "util/private_mode.h"

#include <sys/stat.h>

namespace pelmor::util {

void drop_group_and_other_access(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  const mode_t mode = st.st_mode & 07777;
  if (mode & 077) (void)::chmod(path.c_str(), mode & ~mode_t{077});
}

}  // namespace pelmor::util
