#pragma once
// The per-user installed layout:
//   <prefix>/lib/pelmor/<version>/bin/pelmor   one folder per version
//   <prefix>/lib/pelmor/current -> <version>    switched in one rename
//   <prefix>/bin/pelmor -> ../lib/pelmor/current/bin/pelmor
#include <optional>
#include <string>
#include <string_view>

namespace pelmor::platform {

struct InstallLayout {
  std::string prefix;    // "/home/u/.local"
  std::string versions;  // "<prefix>/lib/pelmor"
  std::string version;   // the running version's folder name
  std::string current() const { return versions + "/current"; }
  std::string program() const { return prefix + "/bin/pelmor"; }
};

// The layout the canonical executable path belongs to, or nothing when the
// program does not run from an installed version folder (a build tree).
std::optional<InstallLayout> install_layout_of(std::string_view executable);

// The program that launch at login and a relaunch should start: the installed
// program link when there is one, else the executable itself.
std::string launch_program(std::string_view executable);

}  // namespace pelmor::platform
