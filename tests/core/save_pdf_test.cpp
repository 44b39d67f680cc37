// The strict Base64 decoder, and save_pdf through the dispatcher: only
// registered paths, written atomically.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "commands/base64.h"
#include "commands/save_paths.h"
#include "store_fixture.h"
#include "support/other_user.h"

namespace pelmor::testing {
namespace {

namespace fs = std::filesystem;

// bytes_or_error holds the decoded bytes when ok is true, and the decoder's message otherwise.
struct DecodeCase {
  const char* text;
  std::string bytes_or_error;
  bool ok;
};

class Base64Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, accepts_only_canonical_padded_standard_base64) {
  const DecodeCase& c = GetParam();
  auto decoded = commands::decode_base64(c.text);
  ASSERT_EQ(decoded.ok(), c.ok) << c.text;
  // One field serves both outcomes: a success compares bytes and a failure compares the message.
  EXPECT_EQ(decoded.ok() ? *decoded : decoded.error().message, c.bytes_or_error) << c.text;
}

// Input must come in groups of 4 with "=" only at the end. "QQ" and "QUJ" lack padding, and
// "QQ==QQ==" has it mid-input. A lone "Q", length 1 mod 4, is reported as a bad length. Offsets
// count from 0. The last symbol must leave its unused bits zero. Q=16 and R=17 give 12 bits of
// which 8 are used, and R's low bits 0001 are not zero. J=9 ends in 01, and "QUJ=" uses only 16 of
// its 18 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decode,
    ::testing::Values(DecodeCase{"", "", true}, DecodeCase{"QQ==", "A", true}, DecodeCase{"QUI=", "AB", true},
                      DecodeCase{"QUJD", "ABC", true}, DecodeCase{"+/8A", std::string("\xfb\xff\x00", 3), true},
                      DecodeCase{"QQ", "Invalid padding", false}, DecodeCase{"QUJ", "Invalid padding", false},
                      DecodeCase{"QQ=", "Invalid padding", false}, DecodeCase{"Q===", "Invalid padding", false},
                      DecodeCase{"QQ=A", "Invalid padding", false}, DecodeCase{"QQ==QQ==", "Invalid padding", false},
                      DecodeCase{"Q", "Invalid input length", false},
                      DecodeCase{"QUJD\nRA==", "Invalid symbol \\x0a at offset 4", false},
                      DecodeCase{"QU JD", "Invalid symbol \\x20 at offset 2", false},
                      DecodeCase{"QUJ-", "Invalid symbol - at offset 3", false},
                      DecodeCase{"QR==", "Invalid last symbol R at offset 1", false},
                      DecodeCase{"QUJ=", "Invalid last symbol J at offset 2", false}));

// Fixture that gives save_pdf its own path registry and an empty output folder. Each test
// registers the paths it may write, as a save dialog would.
class SavePdf : public StoreTest {
 protected:
  void SetUp() override {
    // save_pdf consults services.save_paths, so pointing it at registry lets each test decide
    // which paths count as chosen.
    core.services.save_paths = &registry;
    fs::create_directory(out);
  }

  // Builds a path under out and registers it as chosen.
  std::string chosen(const std::string& name) {
    std::string path = out + "/" + name;
    registry.add(path);
    return path;
  }

  static std::string read(const std::string& path) {
    // Binary mode, so the NUL and 0xFF bytes of the expected PDF compare exactly.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Every name in the output folder, to see that no temporary file was left.
  std::vector<std::string> folder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) {
      names.push_back(e.path().filename().string());
    }
    // Sorted because directory iteration order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
  }

  commands::SavePathRegistry registry;
  // Declared after registry and initialized from the base fixture's core, which is constructed
  // before this class's members.
  const std::string out = core.dir.file("out");
};

TEST_F(SavePdf, writes_exactly_the_decoded_bytes_replacing_an_earlier_file) {
  const std::string path = chosen("faktura-1001.pdf");
  // The older file is longer than the new bytes, so any leftover tail would show in the
  // comparison.
  write(path, "an older, longer invoice file");
  ok("save_pdf", {{"path", path}, {"base64Data", "JVBERi0AAf8="}});
  // The test expects "JVBERi0AAf8=" to yield these 8 bytes. One of them is NUL, so the string is
  // built with an explicit length.
  EXPECT_EQ(read(path), std::string("%PDF-\x00\x01\xff", 8));
  // Only the final name remains, which shows that no temporary file from the atomic write was
  // left.
  EXPECT_EQ(folder(), (std::vector<std::string>{"faktura-1001.pdf"}));
}

TEST_F(SavePdf, refuses_a_path_the_save_dialog_did_not_return) {
  const std::string path = out + "/elsewhere.pdf";
  // Only a near miss is registered, so the check passes only if the path must match exactly.
  registry.add(path + "x");
  EXPECT_EQ(err("save_pdf", {{"path", path}, {"base64Data", "JVBERi0="}}), "the path was not chosen in a save dialog");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SavePdf, bad_base64_leaves_the_earlier_file_as_it_was) {
  const std::string path = chosen("kept.pdf");
  write(path, "earlier");
  // Seven symbols fail on padding, and the newline at offset 4 fails as a symbol. Both fail before
  // the file is touched.
  EXPECT_EQ(err("save_pdf", {{"path", path}, {"base64Data", "JVBERi0"}}), "Invalid padding");
  EXPECT_EQ(err("save_pdf", {{"path", path}, {"base64Data", "JVBE\nRi0="}}), "Invalid symbol \\x0a at offset 4");
  EXPECT_EQ(read(path), "earlier");
  EXPECT_EQ(folder(), (std::vector<std::string>{"kept.pdf"}));
}

TEST_F(SavePdf, file_system_failures_read_as_os_errors_and_leave_nothing_behind) {
  const std::string missing_folder = chosen("no-such-folder/x.pdf");
  // The error is the errno text with its number, here ENOENT (2), because the parent folder does
  // not exist.
  EXPECT_EQ(err("save_pdf", {{"path", missing_folder}, {"base64Data", "QQ=="}}),
            "No such file or directory (os error 2)");

  const std::string folder_path = chosen("a-folder");
  fs::create_directory(folder_path);
  // EISDIR (21). The folder is not replaced, and no temporary file remains beside it.
  EXPECT_EQ(err("save_pdf", {{"path", folder_path}, {"base64Data", "QQ=="}}), "Is a directory (os error 21)");
  EXPECT_EQ(folder(), (std::vector<std::string>{"a-folder"}));
}

TEST_F(SavePdf, arguments_are_read_before_anything_else) {
  EXPECT_EQ(err("save_pdf", {{"path", 5}, {"base64Data", "QQ=="}}),
            "invalid args `path` for command `save_pdf`: invalid type: integer `5`, expected a string");
  // "/x" is not registered, yet the missing base64Data is what gets reported, so arguments are
  // checked before the registry.
  EXPECT_EQ(err("save_pdf", {{"path", "/x"}}),
            "invalid args `base64Data` for command `save_pdf`: command save_pdf missing required key base64Data");
}

// Replacing what is at the chosen name: the file keeps its permission bits, and
// a symbolic link stays a link while its final target gets the bytes, written
// atomically in the target's own folder.
struct ReplaceCase {
  // Label for the case, also used as its gtest parameter name.
  const char* name;
  // Arranges the folder "out" (the chosen name is out/chosen.pdf) and "elsewhere".
  std::function<void(const std::string& out, const std::string& elsewhere)> arrange;
  // For a link, this is the final target, such as "elsewhere/real.pdf", not the chosen name.
  const char* written;    // relative to the test folder: the file that must hold the bytes
  fs::perms mode;         // its permission bits afterwards
  // Names that must still be symbolic links afterwards rather than replaced by regular files.
  std::vector<std::string> links;  // names in "out" that must still be links
};
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

// Reuses the SavePdf fixture, so registry and out exist before arrange runs.
class SavePdfReplace : public SavePdf, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(SavePdfReplace, keeps_the_mode_and_writes_through_links) {
  const ReplaceCase& c = GetParam();
  const std::string elsewhere = core.dir.file("elsewhere");
  fs::create_directory(elsewhere);
  c.arrange(out, elsewhere);
  const std::string path = chosen("chosen.pdf");
  ok("save_pdf", {{"path", path}, {"base64Data", "JVBERi0AAf8="}});
  const std::string written = core.dir.file(c.written);
  EXPECT_EQ(read(written), std::string("%PDF-\x00\x01\xff", 8));
  // The bytes must land in the regular file at the end of any link chain.
  EXPECT_FALSE(fs::is_symlink(written));
  // Masking with perms::mask compares only the permission bits.
  EXPECT_EQ(fs::status(written).permissions() & fs::perms::mask, c.mode);
  for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(out + "/" + link)) << link;
  // No temporary file is left behind in either folder.
  for (const auto& folder_path : {out, elsewhere}) {
    for (const auto& e : fs::directory_iterator(folder_path)) {
      EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
    }
  }
}

// Owner read and write only, 0600. kGroupRead adds group read, making 0640.
const auto kUserOnly = fs::perms::owner_read | fs::perms::owner_write;
const auto kGroupRead = kUserOnly | fs::perms::group_read;

// What a newly created file gets: 0666 less the umask.
fs::perms new_file_mode() {
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022, for example, this is 0644.
  return static_cast<fs::perms>(0666 & ~mask);
}

void file_with_mode(const std::string& path, fs::perms mode) {
  // Writing first and then setting the mode makes the bits exactly mode, whatever the umask is.
  std::ofstream(path) << "older bytes";
  fs::permissions(path, mode);
}

// A relative link resolves from its own folder, so "../elsewhere/real.pdf" placed in out reaches
// elsewhere. The chain case goes chosen.pdf to middle.pdf to real.pdf. The dangling case has no
// earlier file to copy a mode from, so its new target is expected to get the default new-file
// mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavePdfReplace,
    ::testing::Values(
        ReplaceCase{"a_private_file_stays_private",
                    [](const std::string& out, const std::string&) { file_with_mode(out + "/chosen.pdf", kUserOnly); },
                    "out/chosen.pdf", kUserOnly, {}},
        ReplaceCase{"a_group_readable_file_stays_so",
                    [](const std::string& out, const std::string&) { file_with_mode(out + "/chosen.pdf", kGroupRead); },
                    "out/chosen.pdf", kGroupRead, {}},
        ReplaceCase{"a_relative_link_stays_and_its_target_is_replaced",
                    [](const std::string& out, const std::string& elsewhere) {
                      file_with_mode(elsewhere + "/real.pdf", kUserOnly);
                      fs::create_symlink("../elsewhere/real.pdf", out + "/chosen.pdf");
                    },
                    "elsewhere/real.pdf", kUserOnly, {"chosen.pdf"}},
        ReplaceCase{"a_chain_of_links_reaches_the_last_target",
                    [](const std::string& out, const std::string& elsewhere) {
                      file_with_mode(elsewhere + "/real.pdf", kGroupRead);
                      fs::create_symlink(elsewhere + "/real.pdf", out + "/middle.pdf");
                      fs::create_symlink("middle.pdf", out + "/chosen.pdf");
                    },
                    "elsewhere/real.pdf", kGroupRead, {"chosen.pdf", "middle.pdf"}},
        ReplaceCase{"a_dangling_link_creates_its_target",
                    [](const std::string& out, const std::string& elsewhere) {
                      fs::create_symlink(elsewhere + "/new.pdf", out + "/chosen.pdf");
                    },
                    "elsewhere/new.pdf", new_file_mode(),
                    {"chosen.pdf"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A link in a sticky world-writable folder such as /tmp, where any user may
// plant one, is followed only as the kernel's protected_symlinks rule allows:
// when it is the user's own or the folder owner's. Another user's link there
// is refused, so it neither replaces the user's file nor creates one where
// that user chose.
struct SharedFolderCase {
  const char* name;
  // Bits applied with chmod, such as 01777 for a sticky, world-writable folder.
  mode_t folder_mode;
  bool link_by_other;    // the link belongs to another user ("nobody")
  bool folder_by_other;  // and so does the folder
  bool dangling;         // the link names no file yet
  bool via_own_link;     // the chosen name is the user's own link to it
  // Whether save_pdf must write through the link. If not, it must fail with EACCES and change
  // nothing.
  bool followed;
};
void PrintTo(const SharedFolderCase& c, std::ostream* os) { *os << c.name; }

class SavePdfSharedFolder : public SavePdf, public ::testing::WithParamInterface<SharedFolderCase> {};

TEST_P(SavePdfSharedFolder, follows_a_link_only_as_the_kernel_would) {
  const SharedFolderCase& c = GetParam();
  // Empty when no other user's uid can be given files, which needs root.
  const auto other = testing::other_user_uid();
  if ((c.link_by_other || c.folder_by_other) && !other) GTEST_SKIP() << "giving files to another user needs root";
  const std::string shared = core.dir.file("shared");
  fs::create_directory(shared);
  // The mode given to create_directory is reduced by the umask, so chmod is needed to set 01777
  // exactly.
  ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
  if (c.folder_by_other) {
    // A gid of -1 leaves the group unchanged.
    ASSERT_EQ(::chown(shared.c_str(), *other, static_cast<gid_t>(-1)), 0);
  }
  // The target lies in the test folder, outside the shared folder, so only the link sits in the
  // shared folder.
  const std::string target = core.dir.file(c.dangling ? "named-by-the-link.pdf" : "private.pdf");
  if (!c.dangling) file_with_mode(target, kUserOnly);
  const std::string link = shared + "/invoice.pdf";
  fs::create_symlink(target, link);
  if (c.link_by_other) {
    // lchown changes the owner of the link itself, not of the file it names.
    ASSERT_EQ(::lchown(link.c_str(), *other, static_cast<gid_t>(-1)), 0);
  }
  std::string path = link;
  if (c.via_own_link) {
    // The chosen name becomes the user's own link in out, pointing at the link in the shared
    // folder, so the rule must hold at every link along the chain.
    path = out + "/chosen.pdf";
    fs::create_symlink(link, path);
  }
  registry.add(path);

  if (c.followed) {
    ok("save_pdf", {{"path", path}, {"base64Data", "JVBERi0AAf8="}});
    EXPECT_EQ(read(target), std::string("%PDF-\x00\x01\xff", 8));
  } else {
    EXPECT_EQ(err("save_pdf", {{"path", path}, {"base64Data", "JVBERi0AAf8="}}), "Permission denied (os error 13)");
    if (c.dangling) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      // A refused save leaves the target holding the bytes file_with_mode wrote.
      EXPECT_EQ(read(target), "older bytes");
    }
  }
  // The shared folder must still hold only the unchanged link, with no temporary file beside it.
  EXPECT_TRUE(fs::is_symlink(link));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(shared)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"invoice.pdf"});
}

// Fields in order: folder mode, link by other, folder by other, dangling, via own link, followed.
// Only the sticky, world-writable 01777 folder brings the rule into play. 0777 lacks the sticky
// bit and 01755 is not world-writable, so other users' links there are followed. So is a link
// whose owner also owns the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavePdfSharedFolder,
    ::testing::Values(
        SharedFolderCase{"anothers_link_to_the_users_file_in_a_sticky_shared_folder", 01777, true, false, false, false,
                         false},
        SharedFolderCase{"anothers_dangling_link_in_a_sticky_shared_folder", 01777, true, false, true, false, false},
        SharedFolderCase{"the_users_own_link_reaching_anothers_link_there", 01777, true, false, false, true, false},
        SharedFolderCase{"the_users_own_link_in_a_sticky_shared_folder", 01777, false, false, false, false, true},
        SharedFolderCase{"the_users_own_dangling_link_there_creates_its_target", 01777, false, false, true, false,
                         true},
        SharedFolderCase{"anothers_link_in_a_shared_folder_without_the_sticky_bit", 0777, true, false, false, false,
                         true},
        SharedFolderCase{"anothers_link_in_a_sticky_folder_only_its_owner_writes", 01755, true, false, false, false,
                         true},
        SharedFolderCase{"the_folder_owners_link_in_its_sticky_shared_folder", 01777, true, true, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavePdf, a_loop_of_links_fails_with_the_system_text) {
  // a.pdf and b.pdf name each other, so resolving either one never ends.
  fs::create_symlink("b.pdf", out + "/a.pdf");
  fs::create_symlink("a.pdf", out + "/b.pdf");
  // ELOOP (40) is reported with the system's own text.
  EXPECT_EQ(err("save_pdf", {{"path", chosen("a.pdf")}, {"base64Data", "QQ=="}}),
            "Too many levels of symbolic links (os error 40)");
}

}  // namespace
}  // namespace pelmor::testing
