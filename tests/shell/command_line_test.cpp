// The program's own options: which one a command line asks for, and which lines
// are refused.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app_config.h"

namespace pelmor::shell {
namespace {

// One case: the arguments as read_command_line receives them, the expected Invocation, and the
// expected problem text, empty when the line is accepted.
struct Line {
  std::vector<std::string_view> args;
  Invocation what;
  std::string problem;
};

class CommandLineCase : public ::testing::TestWithParam<Line> {};

TEST_P(CommandLineCase, reads_what_the_line_asks_for) {
  const auto& line = GetParam();
  CommandLine read = read_command_line(line.args);
  EXPECT_EQ(read.what, line.what);
  EXPECT_EQ(read.problem, line.problem);
}

// Precedence whatever the order: help beats version, which beats quit; any unknown option makes
// the line Misused even beside a valid one, only exact long forms count, so -h and --quit=now are
// refused, and a plain word is an unexpected argument.
INSTANTIATE_TEST_SUITE_P(
    lines, CommandLineCase,
    ::testing::Values(Line{{}, Invocation::Start, ""}, Line{{"--quit"}, Invocation::Quit, ""},
                      Line{{"--version"}, Invocation::Version, ""}, Line{{"--help"}, Invocation::Help, ""},
                      Line{{"--quit", "--help"}, Invocation::Help, ""},
                      Line{{"--version", "--quit"}, Invocation::Version, ""},
                      Line{{"--help", "--version"}, Invocation::Help, ""},
                      Line{{"--frobnicate"}, Invocation::Misused, "unknown option '--frobnicate'"},
                      Line{{"-h"}, Invocation::Misused, "unknown option '-h'"},
                      Line{{"--version", "--verbose"}, Invocation::Misused, "unknown option '--verbose'"},
                      Line{{"--quit=now"}, Invocation::Misused, "unknown option '--quit=now'"},
                      Line{{"notes.txt"}, Invocation::Misused, "unexpected argument 'notes.txt'"}));

// The usage starts with the synopsis line, and each option appears at the start of its own line,
// indented two spaces and followed by a space.
TEST(command_line, usage_names_every_option_on_a_line_of_its_own) {
  std::string usage = usage_text();
  EXPECT_TRUE(usage.starts_with("Usage: pelmor [--quit | --version | --help]\n"));
  for (const char* option : {"\n  --quit ", "\n  --version ", "\n  --help "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

// The version text is "Pelmor " followed by the configured version.
TEST(command_line, version_is_the_build_version) {
  EXPECT_EQ(version_text(), "Pelmor " + std::string(config::version()));
}

}  // namespace
}  // namespace pelmor::shell
