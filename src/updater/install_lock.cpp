/*
 * Wraps an flock on <versions>/.install.lock in a move-only owner whose destructor closes the
 * descriptor and so releases the lock. take never blocks; a lock held elsewhere is reported as
 * kInstallRunningText.
 */
#include "updater/install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace pelmor::updater {

Result<InstallLock> InstallLock::take(const platform::InstallLayout& layout) {
  const std::string path = layout.versions + "/.install.lock";
  // flock belongs to the open file: a second open in this process is refused too.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return make_error("cannot open " + path + ": " + std::strerror(errno));
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved first, because close can overwrite it.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return make_error(kInstallRunningText);
    return make_error("cannot lock " + path + ": " + std::strerror(error));
  }
  return InstallLock(fd);
}

// The moved-from object gets -1, so its destructor closes nothing.
InstallLock::InstallLock(InstallLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstallLock& InstallLock::operator=(InstallLock&& other) noexcept {
  if (this != &other) {
    // Any lock this object already holds is released before it takes the other's.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstallLock::~InstallLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pelmor::updater
