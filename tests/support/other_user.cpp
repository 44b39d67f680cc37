/*
 * Tests whether the account "nobody" can open a path by forking a child that drops to that user
 * and reports the result through its exit code. Both functions give nothing unless this process is
 * root and "nobody" exists with a nonzero uid.
 */
#include "support/other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmor::testing {
namespace {

std::optional<passwd> nobody() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* pw = ::getpwnam("nobody");
  // A "nobody" mapped to uid 0 could open anything and would test nothing, so it counts as absent.
  if (!pw || pw->pw_uid == 0) return std::nullopt;
  return *pw;
}

}  // namespace

std::optional<unsigned> other_user_uid() {
  auto pw = nobody();
  if (!pw) return std::nullopt;
  return pw->pw_uid;
}

std::optional<bool> other_user_can_open(const std::string& path) {
  auto pw = nobody();
  if (!pw) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    // Exit codes: 0 opened, 1 refused, 2 could not become the other user.
    if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)
      ::_exit(2);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::_exit(fd >= 0 ? 0 : 1);
  }
  int status = 0;
  // A failed fork, a failed wait, a child killed by a signal or exit code 2 all land here: the
  // test is marked failed and the answer is true.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 2) {
    ADD_FAILURE() << "could not try " << path << " as nobody";
    return true;
  }
  return WEXITSTATUS(status) == 0;
}

}  // namespace pelmor::testing
