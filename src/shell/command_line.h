#pragma once
// The program's own options, read before GTK starts. Without an option the
// program starts (or shows the window of the instance already running).
#include <span>
#include <string>
#include <string_view>

namespace pelmor::shell {

enum class Invocation {
  Start,
  Quit,     // --quit: ask the running instance to quit
  Version,  // --version: print the version and exit
  Help,     // --help: print the usage and exit
  Misused,  // anything else: the usage on standard error, status 2
};

struct CommandLine {
  Invocation what = Invocation::Start;
  std::string problem;  // Misused only: what was wrong, as one line
};

// args: the arguments after the program name. --help wins over --version, and
// both over --quit; the first argument that is none of the three makes the
// whole line misused.
CommandLine read_command_line(std::span<const std::string_view> args);

// "Usage: pelmor [--quit | --version | --help]" and one line per option.
std::string usage_text();

// "Pelmor <version>".
std::string version_text();

// The exit status of a misused command line.
inline constexpr int kMisusedStatus = 2;

}  // namespace pelmor::shell
