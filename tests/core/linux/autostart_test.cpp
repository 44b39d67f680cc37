// Launch at login: the autostart entry and the Launch Agent property list byte
// for byte, the two commands over the real writer in a temporary folder, and the
// installed layout the entry names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/install_layout.h"
#include "platform/launch_agent_plist.h"
#include "platform/linux/xdg_autostart.h"
#include "support/test_core.h"

namespace pelmor::platform {
namespace {

using linux_impl::XdgAutostart;
using testing::TempDir;
using testing::TestCore;

// Reads the whole file as bytes so entries can be compared exactly.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pins the full entry text. The Exec path is always wrapped in double quotes.
TEST(autostart_entry, names_the_program_quoted) {
  auto entry = linux_impl::autostart_entry("/home/u/.local/bin/pelmor");
  ASSERT_TRUE(entry) << entry.error().message;
  EXPECT_EQ(*entry,
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.4\n"
            "Name=Pelmor\n"
            "Comment=Starts Pelmor when you log in\n"
            "Exec=\"/home/u/.local/bin/pelmor\"\n"
            "Icon=com.torqa.pelmor\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

struct QuoteCase {
  const char* path;
  const char* exec;
};

class quote_exec_argument : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(quote_exec_argument, escapes_by_the_desktop_entry_rules) {
  EXPECT_EQ(linux_impl::quote_exec_argument(GetParam().path), GetParam().exec);
}

// Inside the quotes, `"`, `$`, backquote and backslash each get a backslash, and that backslash is
// itself doubled in the file. For example, /a"b becomes "/a\\"b". `%` becomes `%%`, a space needs
// only the quotes, and UTF-8 like "ø" passes through.
INSTANTIATE_TEST_SUITE_P(
    cases, quote_exec_argument,
    ::testing::Values(QuoteCase{"/a b/pelmor", R"("/a b/pelmor")"},
                      QuoteCase{"/a\"b/pelmor", R"("/a\\"b/pelmor")"},
                      QuoteCase{"/a$HOME/pelmor", R"("/a\\$HOME/pelmor")"},
                      QuoteCase{"/a`x`/pelmor", R"("/a\\`x\\`/pelmor")"},
                      QuoteCase{"/a\\b/pelmor", R"("/a\\\\b/pelmor")"},
                      QuoteCase{"/100%/pelmor", R"("/100%%/pelmor")"},
                      QuoteCase{"/søk/pelmor", R"("/søk/pelmor")"}));

// Newline, tab, DEL and the byte 0xff, which is not valid UTF-8, make autostart_entry return an
// error instead of an entry.
TEST(autostart_entry, refuses_paths_it_cannot_write) {
  for (const char* bad : {"/a\nb/pelmor", "/a\tb/pelmor", "/a\x7f/pelmor", "/a\xff/pelmor"}) {
    auto entry = linux_impl::autostart_entry(bad);
    EXPECT_FALSE(entry) << bad;
  }
}

// `&`, `<` and `>` in a path become entities. The second call shows `'` and `"` escaped and each
// argument written as its own <string>.
TEST(launch_agent_plist, is_byte_exact_with_the_path_escaped) {
  EXPECT_EQ(launch_agent_plist("Pelmor", {"/Applications/A&B <1>.app/Contents/MacOS/Pelmor"}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "  <dict>\n"
            "  <key>Label</key>\n"
            "  <string>Pelmor</string>\n"
            "  <key>ProgramArguments</key>\n"
            "  <array><string>/Applications/A&amp;B &lt;1&gt;.app/Contents/MacOS/Pelmor</string></array>\n"
            "  <key>RunAtLoad</key>\n"
            "  <true/>\n"
            "  </dict>\n"
            "</plist>");
  EXPECT_NE(launch_agent_plist("Pelmor", {"/a", "b'\""}).find("<array><string>/a</string><string>b&apos;&quot;</string></array>"),
            std::string::npos);
}

// The commands over the real writer: a program file in a folder with a space.
class autostart_commands : public ::testing::Test {
 protected:
  // The folder name has a space to exercise quoting, and the program file must exist for enable to
  // succeed.
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "my apps");
    std::ofstream(program) << "#!/bin/sh\n";
    core.services.login_item = &writer;
  }
  // Members are initialised in declaration order. `dir` must come first because the paths and the
  // writer are built from it.
  TempDir dir;
  std::string program = dir.file("my apps/pelmor");
  std::string autostart = dir.file("config/autostart");
  XdgAutostart writer{autostart, program};
  TestCore core;

  // Returns the reply's JSON or the error message, so each check compares one string.
  std::string enabled() {
    auto r = core.call("autostart_enabled");
    return r ? r->dump() : r.error().message;
  }
  std::string set(bool on) {
    auto r = core.call("set_autostart", commands::Json{{"enabled", on}});
    return r ? r->dump() : r.error().message;
  }
};

// Enabling and disabling twice are both accepted. The file holds exactly the entry for the
// program, and no ".tmp" file is left beside it.
TEST_F(autostart_commands, enable_and_disable_twice) {
  EXPECT_EQ(enabled(), "false");
  EXPECT_EQ(set(true), "null");
  EXPECT_EQ(set(true), "null");
  EXPECT_EQ(enabled(), "true");
  EXPECT_EQ(read_file(writer.file()), *linux_impl::autostart_entry(program));
  EXPECT_FALSE(std::filesystem::exists(writer.file() + ".tmp"));
  EXPECT_EQ(set(false), "null");
  EXPECT_EQ(set(false), "null");
  EXPECT_EQ(enabled(), "false");
}

// The state is read from the file on disk, so removing it by hand reads as off.
TEST_F(autostart_commands, a_file_removed_by_hand_reads_off) {
  ASSERT_EQ(set(true), "null");
  std::filesystem::remove(writer.file());
  EXPECT_EQ(enabled(), "false");
}

// A relative name and a program in a missing folder are both refused, and nothing is written for
// either.
TEST_F(autostart_commands, a_bad_program_path_fails_and_writes_nothing) {
  for (const std::string& bad : {std::string("pelmor"), dir.file("missing/pelmor")}) {
    XdgAutostart other(autostart, bad);
    core.services.login_item = &other;
    EXPECT_NE(set(true), "null") << bad;
    EXPECT_EQ(enabled(), "false") << bad;
  }
}

// A plain file named "config" sits where the folder must be created, so enabling fails.
TEST_F(autostart_commands, a_folder_that_cannot_be_made_fails) {
  std::ofstream(dir.file("config")) << "a file where the folder belongs";
  EXPECT_NE(set(true), "null");
  EXPECT_EQ(enabled(), "false");
}

TEST_F(autostart_commands, a_missing_argument_is_refused) {
  auto r = core.call("set_autostart", commands::Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message,
            "invalid args `enabled` for command `set_autostart`: command set_autostart missing required key enabled");
}

#ifdef DESKTOP_FILE_VALIDATE
// Runs only when the build supplies the validator's path. The folder name holds a quote, `$` and
// `%` so the escaped Exec line is checked too.
TEST_F(autostart_commands, the_written_entry_passes_desktop_file_validate) {
  std::filesystem::create_directories(dir.path() / "odd \"$dir\" 100%");
  std::string odd = dir.file("odd \"$dir\" 100%/pelmor");
  std::ofstream(odd) << "#!/bin/sh\n";
  XdgAutostart other(autostart, odd);
  ASSERT_TRUE(other.enable());
  std::string command = std::string(DESKTOP_FILE_VALIDATE) + " '" + other.file() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}
#endif

// Keeps the permission bits together with the setuid, setgid and sticky bits, so an unexpected
// extra bit also fails the comparison.
unsigned mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The entry holds an Exec line: whatever the umask, neither it nor a folder
// made for it is open to anyone else's writes. A folder that was there keeps
// its mode.
class autostart_under_umask : public ::testing::TestWithParam<mode_t> {};

// `home` starts at 0755 and must keep it. The folders made under it and the entry get fixed modes
// even under umask 0277, which would otherwise remove the owner's write bit.
TEST_P(autostart_under_umask, makes_its_folders_private_and_the_entry_writable_by_its_user_alone) {
  TempDir dir;
  const std::string program = dir.file("pelmor"), home = dir.file("home");
  std::ofstream(program) << "#!/bin/sh\n";
  std::filesystem::create_directory(home);
  ::chmod(home.c_str(), 0755);
  XdgAutostart writer{home + "/config/autostart", program};
  // The umask is restored before any ASSERT, so a failing case cannot leave the process umask
  // changed for the tests that follow.
  const mode_t before = ::umask(GetParam());
  // Enabling twice also checks a second run over folders and an entry that already exist.
  auto first = writer.enable(), again = writer.enable();
  ::umask(before);
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(mode_of(home + "/config"), 0700u);
  EXPECT_EQ(mode_of(home + "/config/autostart"), 0700u);
  EXPECT_EQ(mode_of(writer.file()), 0644u);
  EXPECT_EQ(mode_of(home), 0755u);
  EXPECT_EQ(read_file(writer.file()), *linux_impl::autostart_entry(program));
}

// Test names may hold only letters, digits and underscores, so each mode is printed in octal, for
// example umask_0022. Sixteen bytes fit "umask_", four digits and the terminator.
INSTANTIATE_TEST_SUITE_P(umasks, autostart_under_umask, ::testing::Values(0000, 0022, 0077, 0277),
                         [](const auto& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "umask_%04o", static_cast<unsigned>(info.param));
                           return std::string(name);
                         });

// The environment is passed in as a lookup function, so the process environment is never touched.
// A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config. With neither variable set, the
// result is an error.
TEST(autostart_dir, follows_xdg_config_home_else_home) {
  using Env = std::map<std::string, std::string>;
  auto dir_for = [](Env env) {
    auto r = linux_impl::autostart_dir([env](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      return it == env.end() ? std::nullopt : std::optional(it->second);
    });
    return r ? *r : "error";
  };
  EXPECT_EQ(dir_for({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}}), "/c/autostart");
  EXPECT_EQ(dir_for({{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/h"}}), "/h/.config/autostart");
  EXPECT_EQ(dir_for({}), "error");
}

// An installed path has the form <prefix>/lib/pelmor/<version>/bin/pelmor. `current()` names the
// "current" folder beside the versions, and launch_program maps to <prefix>/bin/pelmor.
TEST(install_layout, is_read_from_the_executable_path) {
  auto layout = install_layout_of("/home/u/.local/lib/pelmor/0.1.3/bin/pelmor");
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->prefix, "/home/u/.local");
  EXPECT_EQ(layout->version, "0.1.3");
  EXPECT_EQ(layout->current(), "/home/u/.local/lib/pelmor/current");
  EXPECT_EQ(launch_program("/home/u/.local/lib/pelmor/0.1.3/bin/pelmor"), "/home/u/.local/bin/pelmor");
  // Refused: no lib/pelmor, "current" or ".." as the version, another program name, and a relative
  // path.
  for (const char* other : {"/work/build/bin/pelmor", "/x/lib/pelmor/current/bin/pelmor", "/x/lib/pelmor/1/bin/other",
                            "lib/pelmor/1/bin/pelmor", "/x/lib/pelmor/../bin/pelmor"}) {
    EXPECT_FALSE(install_layout_of(other)) << other;
  }
  // A path that is not an install layout is launched as it stands.
  EXPECT_EQ(launch_program("/work/build/bin/pelmor"), "/work/build/bin/pelmor");
}

}  // namespace
}  // namespace pelmor::platform
