/*
 * Parses the program's own arguments against one option table and renders the usage text from that
 * same table, so the help lists the options in table order.
 */
#include "shell/command_line.h"

#include "config/app_config.h"

namespace pelmor::shell {
namespace {

struct Option {
  std::string_view name;
  Invocation what;
  std::string_view help;
};

// In the order of the usage text; a later one wins when several are given.
constexpr Option kOptions[] = {
    {"--quit", Invocation::Quit, "quit the Pelmor that is running"},
    {"--version", Invocation::Version, "print the version and exit"},
    {"--help", Invocation::Help, "print this help and exit"},
};
constexpr std::size_t kNameWidth = 12;

}  // namespace

CommandLine read_command_line(std::span<const std::string_view> args) {
  CommandLine line;
  const Option* winner = nullptr;
  for (std::string_view arg : args) {
    const Option* found = nullptr;
    for (const auto& option : kOptions) {
      if (option.name == arg) found = &option;
    }
    if (!found) {
      // Returns at the first bad argument, so later arguments are not checked.
      const char* kind = arg.starts_with("-") ? "unknown option '" : "unexpected argument '";
      return {Invocation::Misused, kind + std::string(arg) + "'"};
    }
    // Options are compared by their address in kOptions, so the one later in the table wins
    // whatever the argument order: "--help --quit" and "--quit --help" both give Help. A repeated
    // option changes nothing.
    if (!winner || found > winner) winner = found;
  }
  if (winner) line.what = winner->what;
  return line;
}

std::string usage_text() {
  std::string text =
      "Usage: pelmor [--quit | --version | --help]\n"
      "Without an option, starts Pelmor, or shows the window of the Pelmor already running.\n"
      "\n"
      "Options:\n";
  for (const auto& option : kOptions) {
    // Each name is padded to kNameWidth columns: "--quit", six characters long, gets six spaces
    // before its help.
    text += "  " + std::string(option.name) + std::string(kNameWidth - option.name.size(), ' ') +
            std::string(option.help) + "\n";
  }
  return text;
}

std::string version_text() { return std::string(config::kProductName) + " " + std::string(config::version()); }

}  // namespace pelmor::shell
