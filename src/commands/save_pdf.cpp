#include "commands/save_pdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "commands/base64.h"
#include "commands/command_table.h"
#include "util/os_error.h"
#include "util/write_all.h"

namespace pelmor::commands {

const std::string_view unregistered_path_text = "the path was not chosen in a save dialog";

namespace {

using util::os_error;

// "dir/.name.XXXXXX": hidden, beside the target, so the rename stays on one
// file system.
std::string temp_name(std::string_view path, std::mt19937_64& random) {
  auto slash = path.rfind('/');
  std::string dir(slash == std::string_view::npos ? "" : path.substr(0, slash + 1));
  std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
  constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix += digits[random() % (sizeof digits - 1)];
  return dir + "." + base + "." + suffix + ".tmp";
}

// A new file, created exclusively so no other file is ever written through.
Result<int> create_temp(std::string_view path, mode_t mode, std::string& temp) {
  std::mt19937_64 random(std::random_device{}());
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = temp_name(path, random);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return os_error(errno);
  }
  return os_error(EEXIST);
}

std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The kernel's protected_symlinks rule: in a sticky world-writable folder
// (such as /tmp) a link is followed only when it belongs to the one following
// it or to the folder's owner. Anyone may plant a link there, pointing at the
// user's own files or at a name of their choosing.
bool may_follow(const std::string& link, const struct stat& link_st) {
  if (link_st.st_uid == ::geteuid()) return true;
  const std::string folder = folder_of(link);
  struct stat dir {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return !shared || link_st.st_uid == dir.st_uid;
}

// The file a save to `path` replaces: path itself, or, when it is a symbolic
// link, the link's final target, so that the link stays a link. Links are
// followed as the kernel does, at most 40 of them, and a link another user
// planted in a shared folder is refused as the kernel refuses it, dangling or
// not, so no file is replaced or created where that user chose.
Result<std::string> replaced_file(const std::string& path) {
  std::string current = path;
  for (int links = 0; links <= 40; ++links) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT) return current;  // a new file, or a missing folder the write reports
      return os_error(errno);
    }
    if (!S_ISLNK(st.st_mode)) return current;
    if (!may_follow(current, st)) return os_error(EACCES);
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return os_error(errno);
    target.resize(static_cast<std::size_t>(n));
    current = target.starts_with('/') ? target : folder_of(current) + target;
  }
  return os_error(ELOOP);
}

// The temporary file lies beside the replaced file, so the rename stays on one
// file system; it takes the replaced file's permission bits (created 0600 until
// then, so the bytes are never more readable than the file they replace).
Result<void> write_atomically(const std::string& path, std::string_view bytes) {
  auto target = replaced_file(path);
  if (!target) return target.error();
  struct stat old {};
  const bool replacing = ::stat(target->c_str(), &old) == 0;
  std::string temp;
  auto fd = create_temp(*target, replacing ? 0600 : 0666, temp);
  if (!fd) return fd.error();
  Result<void> written;
  if (replacing && ::fchmod(*fd, old.st_mode & 07777) != 0) written = os_error(errno);
  if (written) written = util::write_all(*fd, bytes);
  if (written && ::fsync(*fd) != 0) written = os_error(errno);
  if (::close(*fd) != 0 && written) written = os_error(errno);
  if (written && ::rename(temp.c_str(), target->c_str()) != 0) written = os_error(errno);
  if (!written) ::unlink(temp.c_str());
  return written;
}

}  // namespace

Result<void> save_pdf(const SavePathRegistry& allowed, std::string_view path,
                      std::string_view base64_data) {
  if (!allowed.contains(path)) return make_error(std::string(unregistered_path_text));
  // The system calls would stop at a NUL and write somewhere else.
  if (path.find('\0') != std::string_view::npos) return os_error(EINVAL);
  auto bytes = decode_base64(base64_data);
  if (!bytes) return bytes.error();
  return write_atomically(std::string(path), *bytes);
}

void register_save_pdf_command(CommandTable& table) {
  table.add("save_pdf", [](Call& call) -> Result<Value> {
    auto path = call.arg<std::string>("path");
    if (!path) return path.error();
    auto data = call.arg<std::string>("base64Data");
    if (!data) return data.error();
    if (auto r = save_pdf(call.save_paths(), *path, *data); !r) return r.error();
    return Value();
  });
}

}  // namespace pelmor::commands
