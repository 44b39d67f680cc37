#pragma once
// Trying a path as another local user: the account "nobody", taken on in a
// forked child, which needs this process to run as root (as CI does).
#include <optional>
#include <string>

namespace pelmor::testing {

// Whether "nobody" can open `path` for reading (a folder: list it); nothing
// when this process is not root or there is no such user. A child that fails
// to take on the user is a test failure.
std::optional<bool> other_user_can_open(const std::string& path);

// The uid of "nobody", when this process may give files to it (root).
std::optional<unsigned> other_user_uid();

}  // namespace pelmor::testing
