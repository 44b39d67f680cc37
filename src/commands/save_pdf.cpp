#include "commands/save_pdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "commands/base64.h"
#include "commands/command_table.h"

namespace pelmor::commands {

const std::string_view unregistered_path_text = "the path was not chosen in a save dialog";

namespace {

Error os_error(int code) {
  return make_error(std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")");
}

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
Result<int> create_temp(std::string_view path, std::string& temp) {
  std::mt19937_64 random(std::random_device{}());
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = temp_name(path, random);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return os_error(errno);
  }
  return os_error(EEXIST);
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<void> write_atomically(const std::string& path, std::string_view bytes) {
  std::string temp;
  auto fd = create_temp(path, temp);
  if (!fd) return fd.error();
  Result<void> written = write_all(*fd, bytes);
  if (written && ::fsync(*fd) != 0) written = os_error(errno);
  if (::close(*fd) != 0 && written) written = os_error(errno);
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = os_error(errno);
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
