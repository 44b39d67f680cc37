/*
 * Puts an update on disk and clears away old ones. install_version unpacks into a hidden
 * .<version>.partial folder and checks it holds an executable bin/pelmor. It then renames the
 * folder to its version name and calls switch_current, which renames a fresh symlink over current.
 * waiting_version and remove_old_versions both start from current_target, the name of the folder
 * the link points at. They use it to tell an installed version from the running one
 * (layout.version) and from removable ones.
 */
#include "updater/install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "updater/install_lock.h"
#include "updater/semver.h"
#include "updater/unpack.h"

namespace pelmor::updater {
namespace fs = std::filesystem;
namespace {

bool holds_program(const std::string& folder) {
  struct stat st;
  const std::string program = folder + "/bin/pelmor";
  // stat follows symlinks. The program must be a regular file with the owner's execute bit set.
  return ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

}  // namespace

std::string current_target(const platform::InstallLayout& layout) {
  std::error_code ec;
  auto target = fs::read_symlink(layout.current(), ec);
  // Only the last path component is kept, so a link to "0.2.0" or to ".../versions/0.2.0" both
  // give "0.2.0". A missing current, or one that is not a link, gives an empty string.
  return ec ? std::string() : target.filename().string();
}

std::optional<std::string> waiting_version(const platform::InstallLayout& layout) {
  const std::string name = current_target(layout);
  if (!is_newer(name, layout.version) || !holds_program(layout.versions + "/" + name)) return std::nullopt;
  return name;
}

Result<void> switch_current(const platform::InstallLayout& layout, std::string_view version) {
  const std::string temp = layout.versions + "/.current.tmp";
  ::unlink(temp.c_str());
  if (::symlink(std::string(version).c_str(), temp.c_str()) != 0)
    return make_error("cannot link " + temp + ": " + std::strerror(errno));
  // rename replaces current in one step, so readers see either the old link or the new one, never
  // neither.
  if (::rename(temp.c_str(), layout.current().c_str()) != 0) {
    auto error = make_error("cannot switch " + layout.current() + ": " + std::strerror(errno));
    ::unlink(temp.c_str());
    return error;
  }
  return {};
}

Result<void> install_version(const platform::InstallLayout& layout, std::string_view version,
                             const std::string& archive) {
  if (!parse_version(version)) return make_error("not a version: " + std::string(version));
  const std::string name(version);
  // Going on would remove and replace the very folder current points at.
  if (current_target(layout) == name) return {};  // installed already, waiting for the restart
  const std::string partial = layout.versions + "/." + name + ".partial";
  const std::string folder = layout.versions + "/" + name;
  std::error_code ec;
  // A partial folder left by an earlier failed run is cleared, so the unpack starts empty.
  fs::remove_all(partial, ec);
  if (auto unpacked = unpack_archive(archive, partial); !unpacked) return unpacked;
  if (!holds_program(partial)) {
    fs::remove_all(partial, ec);
    return make_error("the update holds no bin/pelmor program");
  }
  // A folder of this version that never became current is a leftover.
  fs::remove_all(folder, ec);
  if (::rename(partial.c_str(), folder.c_str()) != 0) {
    auto error = make_error("cannot move the update into place: " + std::string(std::strerror(errno)));
    fs::remove_all(partial, ec);
    return error;
  }
  // If the switch fails, the new folder stays in place without being current, and a later
  // remove_old_versions clears it.
  return switch_current(layout, name);
}

void remove_old_versions(const platform::InstallLayout& layout) {
  // Does nothing while another process holds the install lock, because that process's .partial or
  // download folder would match below.
  auto lock = InstallLock::take(layout);
  if (!lock) return;
  const std::string keep = current_target(layout);
  // With no readable current link it cannot tell which version to keep, so nothing is removed.
  if (keep.empty()) return;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(layout.versions, ec)) {
    const std::string name = item.path().filename().string();
    // Kept are the version current names, the running version until the restart, and the link
    // itself.
    if (name == keep || name == layout.version || name == "current") continue;
    const bool leftover = name.starts_with(".") && name.ends_with(".partial");
    const bool download = name.starts_with(".download-");
    // Only version-named folders and the two kinds of hidden leftovers are removed. Other entries,
    // such as .install.lock, stay.
    if (parse_version(name) || leftover || download) fs::remove_all(item.path(), ec);
  }
}

}  // namespace pelmor::updater
