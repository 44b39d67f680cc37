/*
 * Creates folder chains and works out the application's paths on Linux. create_dir_all uses
 * default permissions, create_dir_all_with_mode gives each newly made folder a chosen mode, and
 * create_private_dir makes only the last folder owner-only. running_executable reads
 * /proc/self/exe, and XdgPaths derives the data folder from an injected or real environment
 * lookup.
 */
#include "platform/linux/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "util/os_error.h"
#include "util/private_mode.h"

namespace pelmor::platform {

// Succeeds when the path already exists as a folder; an existing non-folder there gives ENOTDIR.
Result<void> create_dir_all(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (!ec && !std::filesystem::is_directory(path, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return util::os_error(ec.value());
  return {};
}

// Walks the path part by part; folders that already exist keep their modes, and only newly made
// ones get mode.
Result<void> create_dir_all_with_mode(const std::string& path, unsigned mode) {
  std::filesystem::path made;
  for (const auto& part : std::filesystem::path(path)) {
    made /= part;
    // Made 0700 first, so the folder stays owner-only until fchmod sets the requested mode.
    if (::mkdir(made.c_str(), 0700) == 0) {
      // Set through a descriptor of the folder just made, never through a link.
      const int fd = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const int code = fd < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) != 0 ? errno : 0;
      if (fd >= 0) ::close(fd);
      if (code) return util::os_error(code);
    } else if (errno != EEXIST) {
      return util::os_error(errno);
    }
  }
  // A last part that already existed may not be a folder, so the whole path is checked.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return util::os_error(errno);
  if (!S_ISDIR(st.st_mode)) return util::os_error(ENOTDIR);
  return {};
}

// Parents get default permissions; drop_group_and_other_access runs on path even when the folder
// already existed.
Result<void> create_private_dir(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    if (auto made = create_dir_all(parent.string()); !made) return made;
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return util::os_error(errno);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return util::os_error(errno);
  if (!S_ISDIR(st.st_mode)) return util::os_error(ENOTDIR);
  util::drop_group_and_other_access(path);
  return {};
}

namespace linux_impl {
namespace {

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace

Result<std::string> running_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return make_error("cannot read /proc/self/exe: " + ec.message());
  // A program file removed while it runs (its version folder replaced) still
  // names its place, with this mark after it.
  std::string text = path.string();
  constexpr std::string_view kDeleted = " (deleted)";
  // "/opt/app/bin/x (deleted)" becomes "/opt/app/bin/x".
  if (text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
  return text;
}

// An empty getenv falls back to reading the real process environment.
XdgPaths::XdgPaths(std::string app_id, GetEnv getenv)
    : app_id_(std::move(app_id)), getenv_(getenv ? std::move(getenv) : GetEnv(process_env)) {}

// XDG says a relative $XDG_DATA_HOME is invalid and must be ignored.
Result<std::string> XdgPaths::data_dir() const {
  // XDG_DATA_HOME=/data with id foo gives /data/foo; with only HOME=/home/u set it gives
  // /home/u/.local/share/foo.
  if (auto xdg = getenv_("XDG_DATA_HOME"); xdg && xdg->starts_with('/')) return *xdg + "/" + app_id_;
  auto home = getenv_("HOME");
  if (!home || !home->starts_with('/')) return make_error("no home folder: HOME is not set to an absolute path");
  return *home + "/.local/share/" + app_id_;
}

}  // namespace linux_impl
}  // namespace pelmor::platform
