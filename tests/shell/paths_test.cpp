// The data folder on Linux and its creation.
#include "platform/linux/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/temp_dir.h"

namespace pelmor::platform {
namespace {

using linux_impl::XdgPaths;

XdgPaths with_env(std::map<std::string, std::string> env) {
  return XdgPaths("com.torqa.pelmor", [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

TEST(XdgPaths, prefers_an_absolute_xdg_data_home_then_home) {
  struct Row {
    std::map<std::string, std::string> env;
    const char* expected;
  };
  for (const auto& [env, expected] : std::initializer_list<Row>{
           {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/com.torqa.pelmor"},
           {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/share/com.torqa.pelmor"},
           {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/com.torqa.pelmor"},
           {{{"HOME", "/home/u"}}, "/home/u/.local/share/com.torqa.pelmor"},
       }) {
    auto dir = with_env(env).data_dir();
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(*dir, expected);
  }
  EXPECT_FALSE(with_env({}).data_dir().ok());
  EXPECT_FALSE(with_env({{"HOME", ""}}).data_dir().ok());
}

TEST(CreateDirAll, creates_parents_and_accepts_an_existing_folder) {
  pelmor::testing::TempDir tmp;
  auto dir = tmp.file("a/b/com.torqa.pelmor");
  ASSERT_TRUE(create_dir_all(dir).ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_TRUE(create_dir_all(dir).ok());
}

struct BlockedCase {
  const char* name;
  const char* folder;  // below the temporary folder, which holds a file "com.torqa.pelmor"
  const char* text;
};

class CreateDirAllBlocked : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(CreateDirAllBlocked, fails_with_the_system_text_and_number) {
  pelmor::testing::TempDir tmp;
  std::ofstream(tmp.file("com.torqa.pelmor")) << "x";
  auto made = create_dir_all(tmp.file(GetParam().folder));
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateDirAllBlocked,
    ::testing::Values(BlockedCase{"file_at_the_folder", "com.torqa.pelmor", "Not a directory (os error 20)"},
                      BlockedCase{"file_as_a_parent", "com.torqa.pelmor/inner", "Not a directory (os error 20)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::platform
