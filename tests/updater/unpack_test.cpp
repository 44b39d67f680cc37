// Archives are refused whole when any entry leaves the target; installing
// switches the current-version link and keeps the running version.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures.h"
#include "support/temp_dir.h"
#include "updater/install.h"
#include "updater/unpack.h"
#include "util/file_size_limit.h"

namespace pelmor::updater {
namespace {

namespace fs = std::filesystem;
using namespace pelmor::testing;
using Item = ArchiveItem;

// A runnable shell script at bin/pelmor with mode 0755. An archive without this program is refused
// for install, and several tests check that it comes out executable.
const Item kProgram{Item::File, "bin/pelmor", "#!/bin/sh\necho new\n", 0755};

// One hostile payload, named after its test instance and spliced between good entries.
struct RefusedCase {
  const char* name;
  std::vector<Item> items;
};

class refused_archive : public ::testing::TestWithParam<RefusedCase> {};

// Good entries come both before and after the bad ones, so the test passes only when the whole
// archive is refused before anything is written and target does not exist at all. "../escaped" and
// its kind resolve from out to dir/escaped, which must not appear either.
TEST_P(refused_archive, writes_nothing_at_all) {
  TempDir dir;
  const std::string archive = dir.file("a.tar.gz"), target = dir.file("out");
  std::vector<Item> items = {kProgram, {Item::File, "share/readme", "hello"}};
  items.insert(items.end(), GetParam().items.begin(), GetParam().items.end());
  items.push_back({Item::File, "share/last", "after the bad one"});
  write_archive(archive, items);
  auto r = unpack_archive(archive, target);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("update archive refused"), std::string::npos) << r.error().message;
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir.file("escaped")));
}

// In link_through_a_link, sub/l points at the target root and is still inside, but sub/l/l2 then
// sits at the root and its .. leaves it. The file_behind and link_chain pairs list the same
// entries in both orders, so the check cannot depend on which entry comes first. link_loop never
// resolves, and devices and fifos are refused by their kind alone. The last argument names each
// instance after its case, such as cases/refused_archive.writes_nothing_at_all/dot_dot.
INSTANTIATE_TEST_SUITE_P(
    cases, refused_archive,
    ::testing::Values(
        RefusedCase{"absolute_path", {{Item::File, "/tmp/pelmor-escaped", "x"}}},
        RefusedCase{"dot_dot", {{Item::File, "../escaped", "x"}}},
        RefusedCase{"dot_dot_inside", {{Item::File, "bin/../../escaped", "x"}}},
        RefusedCase{"symlink_out", {{Item::Symlink, "share/up", "../../escaped"}}},
        RefusedCase{"symlink_absolute", {{Item::Symlink, "share/etc", "/etc"}}},
        RefusedCase{"hardlink_out", {{Item::Hardlink, "share/passwd", "../../etc/passwd"}}},
        RefusedCase{"hardlink_absolute", {{Item::Hardlink, "share/passwd", "/etc/passwd"}}},
        RefusedCase{"link_through_a_link",
                    {{Item::Dir, "sub", "", 0755},
                     {Item::Symlink, "sub/l", ".."},
                     {Item::Symlink, "sub/l/l2", ".."},
                     {Item::File, "sub/l/l2/escaped", "x"}}},
        RefusedCase{"file_behind_a_link", {{Item::Symlink, "share/in", "."}, {Item::File, "share/in/x", "x"}}},
        RefusedCase{"file_behind_a_later_link", {{Item::File, "share/in/x", "x"}, {Item::Symlink, "share/in", "."}}},
        RefusedCase{"link_chain_through_dot", {{Item::Symlink, "l2", "."}, {Item::Symlink, "l1", "l2/.."}}},
        RefusedCase{"link_chain_named_before_its_link", {{Item::Symlink, "l1", "l2/.."}, {Item::Symlink, "l2", "."}}},
        RefusedCase{"link_chain_deeper",
                    {{Item::Dir, "a", "", 0755},
                     {Item::Symlink, "a/here", "."},
                     {Item::Symlink, "a/up", "here/.."},
                     {Item::Symlink, "top", "a/up/.."}}},
        RefusedCase{"link_loop", {{Item::Symlink, "share/a", "b"}, {Item::Symlink, "share/b", "a"}}},
        RefusedCase{"path_both_folder_and_link",
                    {{Item::Dir, "share/d", "", 0755}, {Item::Symlink, "share/d", "."}}},
        RefusedCase{"char_device", {{Item::CharDevice, "share/null", ""}}},
        RefusedCase{"fifo", {{Item::Fifo, "share/pipe", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers each kind that is kept: a hardlink named by its archive path, a relative symlink kept as
// written rather than resolved, a leading "./" and a space in a name, and a read-only folder that
// still receives its file.
TEST(unpack_archive, keeps_files_modes_and_links_that_stay_inside) {
  TempDir dir;
  const std::string archive = dir.file("a.tar.gz"), target = dir.file("out");
  write_archive(archive, {{Item::Dir, "bin", "", 0755},
                          kProgram,
                          {Item::Symlink, "bin/pelmor-link", "../bin/pelmor"},
                          {Item::Hardlink, "bin/pelmor-hard", "bin/pelmor"},
                          {Item::File, "./share/a b.txt", "text"},
                          {Item::Dir, "locked", "", 0555},
                          {Item::File, "locked/inside", "in"}});
  auto r = unpack_archive(archive, target);
  ASSERT_TRUE(r) << r.error().message;
  struct stat locked {};
  ASSERT_EQ(::stat((target + "/locked").c_str(), &locked), 0);
  EXPECT_EQ(locked.st_mode & 0777, 0555u);  // set once its file was in
  EXPECT_EQ(read_all(target + "/locked/inside"), "in");
  EXPECT_EQ(read_all(target + "/bin/pelmor"), kProgram.data);
  // The 0755 mode survives, so the script is executable for this process.
  EXPECT_EQ(::access((target + "/bin/pelmor").c_str(), X_OK), 0);
  EXPECT_EQ(fs::read_symlink(target + "/bin/pelmor-link"), "../bin/pelmor");
  EXPECT_EQ(read_all(target + "/bin/pelmor-hard"), kProgram.data);
  EXPECT_EQ(read_all(target + "/share/a b.txt"), "text");
}

// These links point at entries listed later or reached through other links. libx.so reaches
// libx.so.1.2 in two hops, and share/lib resolves as share/self/../lib, which is lib.
TEST(unpack_archive, keeps_chains_of_links_that_stay_inside) {
  TempDir dir;
  const std::string archive = dir.file("a.tar.gz"), target = dir.file("out");
  write_archive(archive, {kProgram,
                          {Item::File, "lib/libx.so.1.2", "lib"},
                          {Item::Symlink, "lib/libx.so", "libx.so.1"},
                          {Item::Symlink, "lib/libx.so.1", "./libx.so.1.2"},
                          {Item::Symlink, "bin/libx", "../lib/libx.so"},
                          {Item::Symlink, "share/self", "."},
                          {Item::Symlink, "share/lib", "self/../lib"}});
  auto r = unpack_archive(archive, target);
  ASSERT_TRUE(r) << r.error().message;
  // Reading through the links shows that each chain ends at the real file inside the target.
  EXPECT_EQ(read_all(target + "/bin/libx"), "lib");
  EXPECT_EQ(read_all(target + "/share/lib/libx.so"), "lib");
}

// A folder swapped for a link to elsewhere while unpacking: what follows is not
// written through it.
TEST(unpack_archive, a_link_swapped_in_while_unpacking_is_not_followed) {
  TempDir dir;
  const std::string archive = dir.file("a.tar.gz"), target = dir.file("out"), elsewhere = dir.file("elsewhere");
  fs::create_directory(elsewhere);
  write_archive(archive, {kProgram,
                          {Item::Dir, "share", "", 0755},
                          {Item::File, "share/first", "1"},
                          {Item::Dir, "share/sub", "", 0755},
                          {Item::File, "share/sub/second", "2"},
                          {Item::File, "share/third", "3"}});
  UnpackHooks hooks;
  // Once share/first is written, share is moved aside and replaced by a link to elsewhere. The
  // later entries, share/sub and what follows, would go through that link if their paths were
  // opened again by name.
  hooks.after_entry = [&](const std::string& entry) {
    if (entry != "share/first") return;
    fs::rename(target + "/share", dir.file("moved"));
    fs::create_directory_symlink(elsewhere, target + "/share");
  };
  auto r = unpack_archive(archive, target, hooks);
  // The unpack must fail, leave elsewhere empty and remove the partial target.
  ASSERT_FALSE(r);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_FALSE(fs::exists(target));
}

// The same swap raced against the unpacking, many times over: a path checked
// and then opened again by name would let a file through the link now and then.
TEST(unpack_archive, a_folder_raced_for_a_link_never_leads_a_file_out) {
  TempDir dir;
  const std::string archive = dir.file("a.tar.gz"), elsewhere = dir.file("elsewhere");
  fs::create_directory(elsewhere);
  std::ofstream(elsewhere + "/kept") << "kept";
  std::vector<Item> items = {kProgram, {Item::Dir, "share", "", 0755}};
  // A hundred files in share give the racer many chances to land its swap between two entries.
  for (int i = 0; i < 100; ++i) items.push_back({Item::File, "share/f" + std::to_string(i), "x"});
  write_archive(archive, items);
  for (int trial = 0; trial < 30; ++trial) {
    const std::string target = dir.file("out" + std::to_string(trial)), share = target + "/share",
                      held = target + "/held";
    std::atomic<bool> done = false;
    // The racer loops until done. It moves share to held, puts a link to elsewhere in its place,
    // yields so the unpacker can run, then removes the link and moves the folder back. A failed
    // rename just starts the loop again.
    std::thread racer([&] {
      while (!done) {
        if (::rename(share.c_str(), held.c_str()) != 0) continue;
        if (::symlink(elsewhere.c_str(), share.c_str()) == 0) {
          sched_yield();
          ::unlink(share.c_str());
        }
        ::rename(held.c_str(), share.c_str());
      }
    });
    (void)unpack_archive(archive, target);
    // Whether this trial's unpack succeeded is not checked; only where its files went matters.
    // done is set before join so that the racer's loop can end.
    done = true;
    racer.join();
    // After every trial, elsewhere must still hold only its kept file.
    ASSERT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1) << "trial " << trial;
  }
}

TEST(unpack_archive, a_corrupt_archive_leaves_nothing) {
  TempDir dir;
  const std::string archive = dir.file("a.tar.gz");
  // Cutting off half the bytes ends the archive before its gzip stream does, so reading it fails.
  write_archive(archive, {kProgram, {Item::File, "share/big", std::string(200000, 'x')}});
  std::string bytes = read_all(archive);
  std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  EXPECT_FALSE(unpack_archive(archive, dir.file("out")));
  // Nothing of the output folder may remain after the failure.
  EXPECT_FALSE(fs::exists(dir.file("out")));
}

// <prefix>/lib/pelmor/0.1.3 running and current.
class installing : public ::testing::Test {
 protected:
  // Each test starts from a fresh prefix in its own TempDir, with 0.1.3 installed and current.
  void SetUp() override {
    layout = make_installed(dir.path().string(), "0.1.3");
  }
  // Reads the current link's target, a bare version name such as "0.1.3".
  std::string current() { return fs::read_symlink(layout.current()).string(); }
  TempDir dir;
  platform::InstallLayout layout;
};

TEST_F(installing, switches_current_and_keeps_the_running_version) {
  const std::string archive = dir.file("u.tar.gz");
  write_archive(archive, {kProgram});
  // Installs and switches current while layout.version still says that 0.1.3 is running.
  auto r = install_version(layout, "0.2.0", archive);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(current(), "0.2.0");
  EXPECT_EQ(read_all(layout.current() + "/bin/pelmor"), kProgram.data);
  EXPECT_TRUE(fs::exists(layout.versions + "/0.1.3/bin/pelmor"));
  // The temporary link and the partial folder used while installing must be gone after a success.
  EXPECT_FALSE(fs::exists(layout.versions + "/.current.tmp"));
  EXPECT_FALSE(fs::exists(layout.versions + "/.0.2.0.partial"));

  // The new version has started: the previous one goes.
  platform::InstallLayout started = layout;
  started.version = "0.2.0";
  fs::create_directories(layout.versions + "/.0.1.9.partial");
  // With 0.2.0 running, pruning drops 0.1.3 and the stale 0.1.9 partial folder but keeps the
  // running version that current names.
  remove_old_versions(started);
  EXPECT_FALSE(fs::exists(layout.versions + "/0.1.3"));
  EXPECT_FALSE(fs::exists(layout.versions + "/.0.1.9.partial"));
  EXPECT_TRUE(fs::exists(layout.versions + "/0.2.0/bin/pelmor"));
  EXPECT_EQ(current(), "0.2.0");
}

TEST_F(installing, a_refused_or_incomplete_archive_changes_nothing) {
  const std::string escaping = dir.file("e.tar.gz"), empty = dir.file("n.tar.gz");
  // One archive escapes the target and the other holds no program; both must fail and leave
  // nothing behind.
  write_archive(escaping, {kProgram, {Item::File, "../../../escaped", "x"}});
  write_archive(empty, {{Item::File, "share/readme", "no program"}});
  for (const auto& archive : {escaping, empty}) {
    EXPECT_FALSE(install_version(layout, "0.2.0", archive)) << archive;
    EXPECT_EQ(current(), "0.1.3");
    EXPECT_FALSE(fs::exists(layout.versions + "/0.2.0"));
    EXPECT_FALSE(fs::exists(layout.versions + "/.0.2.0.partial"));
  }
  // A version name with a path step in it is refused as well.
  EXPECT_FALSE(install_version(layout, "../0.2.0", escaping));
}

// A full disk, as the file-size limit makes it: the unpacking fails in a child
// and nothing of the new version is left beside the running one.
TEST_F(installing, a_full_disk_while_unpacking_leaves_the_current_version) {
  const std::string archive = dir.file("u.tar.gz");
  write_archive(archive, {kProgram, {Item::File, "share/data", std::string(256 * 1024, 'x')}});
  // Runs in the EXPECT_EXIT child, so the lowered limit stays out of this process. A limit of 64
  // KiB, soft and hard, is below the 256 KiB data file, so a write fails partway through.
  const auto install_on_a_full_disk = [&] {
    util::fail_writes_past_the_file_size_limit();
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto r = install_version(layout, "0.2.0", archive);
    // The outcome goes to stderr and the child always exits 0, so the matcher checks the refusal
    // text rather than the exit code.
    std::fprintf(stderr, "%s\n", r ? "installed" : r.error().message.c_str());
    std::exit(0);
  };
  EXPECT_EXIT(install_on_a_full_disk(), ::testing::ExitedWithCode(0), "cannot unpack the update: .*\n");
  // Back in the parent, the tree the child left on the shared disk is checked.
  EXPECT_EQ(current(), "0.1.3");
  EXPECT_TRUE(fs::exists(layout.versions + "/0.1.3/bin/pelmor"));
  EXPECT_FALSE(fs::exists(layout.versions + "/0.2.0"));
  EXPECT_FALSE(fs::exists(layout.versions + "/.0.2.0.partial"));
}

TEST_F(installing, the_running_version_outlives_a_prune_before_the_restart) {
  const std::string archive = dir.file("u.tar.gz");
  write_archive(archive, {kProgram});
  ASSERT_TRUE(install_version(layout, "0.2.0", archive));
  // layout.version is still 0.1.3, so the prune must keep both the running version and the newly
  // current 0.2.0.
  remove_old_versions(layout);  // still 0.1.3 running
  EXPECT_TRUE(fs::exists(layout.versions + "/0.1.3/bin/pelmor"));
  EXPECT_TRUE(fs::exists(layout.versions + "/0.2.0/bin/pelmor"));
}

}  // namespace
}  // namespace pelmor::updater
