/*
 * Calls write(2) until the view is empty, dropping the bytes each call took so a short write
 * resumes where it stopped; EINTR retries, and any other error returns os_error(errno).
 */
#include "util/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "util/os_error.h"

namespace pelmor::util {

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace pelmor::util
