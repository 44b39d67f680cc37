// The data folder on Linux and its creation.
#include "platform/linux/paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "support/other_user.h"
#include "support/temp_dir.h"

namespace pelmor::platform {
namespace {

using linux_impl::XdgPaths;

// Each case gets paths whose environment lookup reads only the given map, so the real process
// environment never leaks in. The map is captured by copy, so the lookup stays valid after env is
// gone.
XdgPaths with_env(std::map<std::string, std::string> env) {
  return XdgPaths("com.torqa.pelmor", [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    // A name absent from the map reads as unset, which is different from a name set to an empty
    // string.
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

TEST(XdgPaths, prefers_an_absolute_xdg_data_home_then_home) {
  struct Row {
    std::map<std::string, std::string> env;
    const char* expected;
  };
  // XDG_DATA_HOME is used only when it is a non-empty absolute path; otherwise the folder lives
  // under HOME/.local/share. For example, XDG_DATA_HOME=relative with HOME=/home/u gives
  // /home/u/.local/share/ followed by the application folder name.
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
  // With no variables at all, or with HOME empty, there is no base to build on, so data_dir must
  // fail rather than return a relative path.
  EXPECT_FALSE(with_env({}).data_dir().ok());
  EXPECT_FALSE(with_env({{"HOME", ""}}).data_dir().ok());
}

TEST(CreateDirAll, creates_parents_and_accepts_an_existing_folder) {
  pelmor::testing::TempDir tmp;
  auto dir = tmp.file("a/b/com.torqa.pelmor");
  ASSERT_TRUE(create_dir_all(dir).ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // A second call on a folder that already exists must still succeed, as mkdir -p does.
  EXPECT_TRUE(create_dir_all(dir).ok());
}

// Masks st_mode with 07777 so only the permission, setuid, setgid and sticky bits are compared,
// not the file-type bits. A failed stat is reported together with the path, and the zeroed struct
// then yields 0.
unsigned mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The data folder holds every window title: no other local user may enter it,
// whether it is new or an older build made it open to all.
TEST(CreatePrivateDir, makes_or_tightens_the_folder_to_its_user_alone) {
  struct Row {
    const char* name;
    int existing_mode;  // -1: no folder yet
    unsigned expected;
  };
  // Each expected mode equals the existing mode masked to 0700: 0755 and 0777 both become 0700,
  // and 0500 stays 0500. So group and other bits are removed, while owner bits stay as they were
  // found.
  for (const auto& row : std::initializer_list<Row>{{"new", -1, 0700},
                                                    {"world_readable", 0755, 0700},
                                                    {"world_writable", 0777, 0700},
                                                    {"group_only", 0750, 0700},
                                                    {"private", 0700, 0700},
                                                    {"owner_read_only", 0500, 0500}}) {
    // A fresh temporary folder for each row, so no row sees another row's folder.
    pelmor::testing::TempDir tmp;
    ::chmod(tmp.path().c_str(), 0755);  // so that only the folder's own mode stops another user
    // Nested one level, so the new row also creates the missing parent.
    const auto dir = tmp.file("share/com.torqa.pelmor");
    if (row.existing_mode >= 0) {
      std::filesystem::create_directories(dir);
      ::chmod(dir.c_str(), static_cast<mode_t>(row.existing_mode));
    }
    ASSERT_TRUE(create_private_dir(dir).ok()) << row.name;
    EXPECT_EQ(mode_of(dir), row.expected) << row.name;
    // The cross-user check runs only when the helper returns a value; otherwise the mode check
    // above is all this row tests.
    if (auto can = pelmor::testing::other_user_can_open(dir)) {
      EXPECT_FALSE(*can) << row.name;
    }
  }
}

TEST(CreatePrivateDir, creates_missing_parents_and_refuses_a_file_in_the_way) {
  pelmor::testing::TempDir tmp;
  const auto dir = tmp.file("a/b/com.torqa.pelmor");
  ASSERT_TRUE(create_private_dir(dir).ok());
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_TRUE(create_private_dir(dir).ok());
  // The regular file is tried twice: as the target itself, and as a parent of the target. Both
  // attempts must fail with the system's not-a-directory text.
  std::ofstream(tmp.file("file")) << "x";
  for (const char* blocked : {"file", "file/inner"}) {
    auto made = create_private_dir(tmp.file(blocked));
    ASSERT_FALSE(made.ok()) << blocked;
    EXPECT_EQ(made.error().message, "Not a directory (os error 20)") << blocked;
  }
}

struct BlockedCase {
  const char* name;
  const char* folder;  // below the temporary folder, which holds a file "com.torqa.pelmor"
  const char* text;
};

// Parameterised over BlockedCase, so each case becomes its own named test.
class CreateDirAllBlocked : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(CreateDirAllBlocked, fails_with_the_system_text_and_number) {
  pelmor::testing::TempDir tmp;
  // The file takes the name that the folder, or its parent, would need.
  std::ofstream(tmp.file("com.torqa.pelmor")) << "x";
  auto made = create_dir_all(tmp.file(GetParam().folder));
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, GetParam().text);
}

// The name generator turns each case's name field into the test name, so a failure points to its
// row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateDirAllBlocked,
    ::testing::Values(BlockedCase{"file_at_the_folder", "com.torqa.pelmor", "Not a directory (os error 20)"},
                      BlockedCase{"file_as_a_parent", "com.torqa.pelmor/inner", "Not a directory (os error 20)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmor::platform
