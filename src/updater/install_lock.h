#pragma once
// One install at a time across processes (two desktop logins of one user share
// one install root): an exclusive lock on <versions>/.install.lock, held from the
// download to the switch of the current link, and by the clean-up of old
// versions, which would otherwise remove another process's unfinished install.
#include "platform/install_layout.h"
#include "util/result.h"

namespace pelmor::updater {

// "another update is being installed"
inline constexpr const char* kInstallRunningText = "another update is being installed";

class InstallLock {
 public:
  // Takes the lock without waiting: kInstallRunningText while another holder has
  // it, or why the lock file cannot be opened.
  static Result<InstallLock> take(const platform::InstallLayout& layout);

  InstallLock(InstallLock&& other) noexcept;
  InstallLock& operator=(InstallLock&& other) noexcept;
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;
  ~InstallLock();  // releases it

 private:
  explicit InstallLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace pelmor::updater
