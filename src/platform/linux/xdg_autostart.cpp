#include "platform/linux/xdg_autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/install_layout.h"
#include "util/os_error.h"
#include "util/utf8.h"
#include "util/write_all.h"

namespace pelmor::platform::linux_impl {
namespace {

constexpr const char* kNoFolder = "no autostart folder: HOME is not set to an absolute path";

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

Error os_error(const std::string& what, const std::string& path) {
  return make_error(what + " " + path + ": " + std::strerror(errno));
}

// Written beside the entry and renamed over it, so a session starting meanwhile
// never reads half a file. The entry holds an Exec line: it is 0644 whatever
// the umask, so no one else can change what starts at login.
Result<void> write_whole(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return os_error("cannot write", temp);
  Result<void> written = util::write_all(fd, text);
  if (written && ::fchmod(fd, 0644) != 0) written = util::os_error(errno);
  if (::close(fd) != 0 && written) written = util::os_error(errno);
  if (!written) {
    ::unlink(temp.c_str());
    return make_error("cannot write " + temp + ": " + written.error().message);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    auto error = os_error("cannot write", path);
    ::unlink(temp.c_str());
    return error;
  }
  return {};
}

}  // namespace

Result<std::string> autostart_dir(const GetEnv& getenv) {
  const GetEnv& env = getenv ? getenv : GetEnv(process_env);
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && xdg->starts_with('/')) return *xdg + "/autostart";
  auto home = env("HOME");
  if (!home || !home->starts_with('/')) return make_error("no home folder: HOME is not set to an absolute path");
  return *home + "/.config/autostart";
}

std::string quote_exec_argument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // The Exec value is a string value too: its backslashes are escaped once more.
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += "\\\\";
    else if (c == '%') value += "%%";
    else value += c;
  }
  return value;
}

Result<std::string> autostart_entry(std::string_view program) {
  if (util::to_valid_utf8(program) != program) return make_error("the program path is not UTF-8");
  for (unsigned char c : program) {
    if (c < 0x20 || c == 0x7f) return make_error("the program path holds a control character");
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.4\n"
         "Name=Pelmor\n"
         "Comment=Starts Pelmor when you log in\n"
         "Exec=" + quote_exec_argument(program) + "\n"
         "Icon=com.torqa.pelmor\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

XdgAutostart::XdgAutostart(std::string dir, std::string program)
    : dir_(std::move(dir)), program_(std::move(program)) {}

Result<void> XdgAutostart::enable() {
  if (dir_.empty()) return make_error(kNoFolder);
  if (!program_.starts_with('/')) return make_error("the program path is not absolute: " + program_);
  if (::access(program_.c_str(), F_OK) != 0) return os_error("cannot find the program", program_);
  auto entry = autostart_entry(program_);
  if (!entry) return entry.error();
  // Folders made here are the user's alone, like every XDG folder.
  if (auto made = create_dir_all_with_mode(dir_, 0700); !made) return make_error("cannot create " + dir_ + ": " + made.error().message);
  return write_whole(file(), *entry);
}

Result<void> XdgAutostart::disable() {
  if (dir_.empty()) return {};
  if (::unlink(file().c_str()) != 0 && errno != ENOENT) return os_error("cannot remove", file());
  return {};
}

Result<bool> XdgAutostart::is_enabled() {
  if (dir_.empty()) return false;
  struct stat st;
  if (::lstat(file().c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return os_error("cannot read", file());
}

}  // namespace pelmor::platform::linux_impl

namespace pelmor::platform::linux_impl {

std::unique_ptr<XdgAutostart> session_autostart() {
  auto dir = autostart_dir();
  auto exe = running_executable();
  return std::make_unique<XdgAutostart>(dir ? *dir : std::string(), exe ? launch_program(*exe) : std::string());
}

}  // namespace pelmor::platform::linux_impl
