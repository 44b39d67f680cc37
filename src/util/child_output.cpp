/*
 * Forks a child that runs a function and writes its text into a pipe, while the parent reads that
 * pipe until end of file or a deadline. A result counts only when reading finished in time and the
 * child exited with status 0; a late child is killed and always reaped.
 */
#include "util/child_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "util/write_all.h"

namespace pelmor::util {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void run_child(int out, const std::function<std::optional<std::string>()>& produce) {
  std::optional<std::string> text = produce();
  // A produce that gives nothing and a failed write both end in status 1, which the parent treats
  // as no result.
  if (!text || !write_all(out, *text)) _exit(1);
  _exit(0);
}

// Everything the child writes until it closes its end; false when `until` came first.
bool read_to_end(int fd, std::string& text, Clock::time_point until) {
  char buffer[16384];
  for (;;) {
    // The time left is recomputed on every pass, and truncation to milliseconds means under 1 ms
    // left counts as expired.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
  }
}

int wait_for(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::optional<std::string> output_of_child(const std::function<std::optional<std::string>()>& produce,
                                           std::chrono::milliseconds limit) {
  int fds[2];
  // O_CLOEXEC keeps these pipe ends out of any program that is exec'd.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(fds[0]);
    run_child(fds[1], produce);
  }
  // The parent closes its copy of the write end, so a read returns 0 once the child's end closes.
  close(fds[1]);
  std::string text;
  const bool complete = read_to_end(fds[0], text, Clock::now() + limit);
  close(fds[0]);
  // The child is killed before waiting, so wait_for cannot block on a child that never finishes.
  if (!complete) kill(child, SIGKILL);
  const int status = wait_for(child);
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace pelmor::util
