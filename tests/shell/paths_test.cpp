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

TEST(CreateDirAll, a_file_in_the_way_fails_with_the_io_error_text) {
  pelmor::testing::TempDir tmp;
  std::ofstream(tmp.file("com.torqa.pelmor")) << "x";
  auto made = create_dir_all(tmp.file("com.torqa.pelmor"));
  ASSERT_FALSE(made.ok());
  EXPECT_FALSE(made.error().message.empty());
  auto nested = create_dir_all(tmp.file("com.torqa.pelmor/inner"));
  ASSERT_FALSE(nested.ok());
  EXPECT_EQ(nested.error().message, "Not a directory");
}

}  // namespace
}  // namespace pelmor::platform
