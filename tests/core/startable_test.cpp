// Whether a restart can start the program it names: refused with the reason
// before the running program gives up its loop.
#include "util/startable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace pelmor::testing {
namespace {

namespace fs = std::filesystem;

struct StartCase {
  const char* name;
  const char* path;  // in the fixture folder
  const char* error;  // after "{path}: ", or nullptr when startable
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class Startable : public ::testing::TestWithParam<StartCase> {};

// program (0755), plain (0644), folder/, link -> program, dangling -> gone
TEST_P(Startable, names_the_program_and_the_reason) {
  TempDir dir;
  for (const char* name : {"program", "plain"}) std::ofstream(dir.file(name)) << "#!/bin/sh\n";
  chmod(dir.file("program").c_str(), 0755);
  chmod(dir.file("plain").c_str(), 0644);
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink(dir.path() / "program", dir.path() / "link");
  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");

  const StartCase& c = GetParam();
  const std::string path = dir.file(c.path);
  auto startable = util::check_startable(path);
  if (!c.error) {
    EXPECT_TRUE(startable.ok()) << startable.error().message;
  } else {
    ASSERT_FALSE(startable.ok());
    EXPECT_EQ(startable.error().message, path + ": " + c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    startable, Startable,
    ::testing::Values(StartCase{"an_executable_file", "program", nullptr},
                      StartCase{"a_link_to_one", "link", nullptr},
                      StartCase{"a_file_without_execute_bits", "plain", "Permission denied (os error 13)"},
                      StartCase{"a_missing_file", "missing", "No such file or directory (os error 2)"},
                      StartCase{"a_dangling_link", "dangling", "No such file or directory (os error 2)"},
                      StartCase{"a_folder", "folder", "not a program file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::testing
