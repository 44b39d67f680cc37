#include "updater/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pelmor::updater {
namespace {

struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadCloser>;

Result<Reader> open_reader(const std::string& path) {
  Reader reader(archive_read_new());
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_all(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), 1 << 16) != ARCHIVE_OK)
    return make_error("cannot open the update archive: " + std::string(archive_error_string(reader.get())));
  return reader;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// An entry name that is a plain relative path: no "/" start, no "..".
bool plain_relative(const std::string& path) {
  if (path.empty() || path.front() == '/') return false;
  for (const auto& part : components(path))
    if (part == "..") return false;
  return true;
}

// The path without "." parts, "a/b" for "./a/./b".
std::string normal(const std::string& path) {
  std::string out;
  for (const auto& part : components(path)) {
    if (part == ".") continue;
    out += (out.empty() ? "" : "/") + part;
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

// One entry as the archive states it; paths in their normal form.
struct Stated {
  std::string path;
  unsigned type = 0;
  std::string link;      // a symbolic link's target, as written
  std::string hardlink;  // a hard link's target, or empty
};

using Links = std::map<std::string, std::string>;  // path → target as written

// Whether a proper prefix of path is one of the archive's own links, wherever in
// the archive that link stands: nothing may be placed through one.
bool through_link(const std::string& path, const Links& links) {
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (links.count(path.substr(0, slash))) return true;
  return false;
}

// Where relative leads from the folder base once unpacked, following the
// archive's links as the file system will (a link to "." makes a later ".."
// climb); nothing when it leaves the target, is absolute, or follows more than
// `budget` links (a loop).
std::optional<std::vector<std::string>> resolve(const Links& links, std::vector<std::string> base,
                                                const std::string& relative, int& budget) {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  for (const auto& part : components(relative)) {
    if (part == ".") continue;
    if (part == "..") {
      if (base.empty()) return std::nullopt;
      base.pop_back();
      continue;
    }
    base.push_back(part);
    auto link = links.find(joined(base));
    if (link == links.end()) continue;
    if (--budget < 0) return std::nullopt;
    base.pop_back();
    auto followed = resolve(links, std::move(base), link->second, budget);
    if (!followed) return std::nullopt;
    base = std::move(*followed);
  }
  return base;
}

Result<void> check_entry(const Stated& entry, const Links& links) {
  auto refused = [&](const std::string& why) { return make_error("update archive refused: " + entry.path + " " + why); };
  if (through_link(entry.path, links)) return refused("lies behind a link");
  if (!entry.hardlink.empty()) {
    if (!plain_relative(entry.hardlink) || through_link(normal(entry.hardlink), links) ||
        links.count(normal(entry.hardlink)))
      return refused("is a hard link leaving the target folder");
    return {};
  }
  switch (entry.type) {
    case AE_IFREG:
    case AE_IFDIR:
      return {};
    case AE_IFLNK: {
      auto dir = components(entry.path);
      dir.pop_back();
      int budget = 40;
      if (!resolve(links, dir, entry.link, budget)) return refused("is a link leaving the target folder");
      return {};
    }
    default:
      return refused("is a device, FIFO or socket file");
  }
}

// Reads every entry first: a link is judged with all the others, wherever they
// stand in the archive.
Result<void> check_all(const std::string& path) {
  auto reader = open_reader(path);
  if (!reader) return reader.error();
  archive_entry* entry = nullptr;
  std::vector<Stated> entries;
  Links links;
  std::map<std::string, unsigned> seen;
  int r;
  while ((r = archive_read_next_header(reader->get(), &entry)) == ARCHIVE_OK) {
    const char* raw = archive_entry_pathname(entry);
    const std::string written = raw ? raw : "";
    if (!plain_relative(written))
      return make_error("update archive refused: " + written + " leaves the target folder");
    Stated stated{normal(written), archive_entry_filetype(entry), "", ""};
    if (stated.path.empty()) continue;  // "./", the target itself
    if (const char* hard = archive_entry_hardlink(entry)) stated.hardlink = hard;
    if (stated.type == AE_IFLNK && stated.hardlink.empty()) {
      const char* to = archive_entry_symlink(entry);
      stated.link = to ? to : "";
      links[stated.path] = stated.link;
    }
    // A path written twice where one is a link would swap what a later entry
    // is placed through.
    auto [at, fresh] = seen.emplace(stated.path, stated.type);
    if (!fresh && (at->second == AE_IFLNK || stated.type == AE_IFLNK))
      return make_error("update archive refused: " + written + " is written twice, once as a link");
    entries.push_back(std::move(stated));
  }
  if (r != ARCHIVE_EOF) return make_error("cannot read the update archive: " + std::string(archive_error_string(reader->get())));
  for (const auto& stated : entries)
    if (auto ok = check_entry(stated, links); !ok) return ok;
  return {};
}

Result<void> copy_data(archive* in, archive* out) {
  const void* block;
  size_t size;
  la_int64_t offset;
  for (;;) {
    int r = archive_read_data_block(in, &block, &size, &offset);
    if (r == ARCHIVE_EOF) return {};
    if (r != ARCHIVE_OK) return make_error(archive_error_string(in));
    if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return make_error(archive_error_string(out));
  }
}

// Unpacks with paths relative to the target, from inside it: libarchive's
// guards then refuse any link met on the way (one swapped in while unpacking
// included), any ".." and any absolute path. The working folder changes for this
// thread only (it stops sharing it with the others first).
Result<void> extract_all(const std::string& path, const std::string& target, const UnpackHooks& hooks) {
  auto reader = open_reader(path);
  if (!reader) return reader.error();
  auto failed = [](const char* text) { return make_error("cannot unpack the update: " + std::string(text ? text : "")); };
  if (::unshare(CLONE_FS) != 0) return failed(std::strerror(errno));
  const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0) return failed(std::strerror(errno));
  struct Return {
    int fd;
    ~Return() {
      if (::fchdir(fd) != 0) std::perror("pelmor: cannot return to the working folder");
      ::close(fd);
    }
  } returning{back};
  if (::chdir(target.c_str()) != 0) return failed(std::strerror(errno));

  std::unique_ptr<archive, WriteCloser> writer(archive_write_disk_new());
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
  archive_entry* entry = nullptr;
  int r;
  while ((r = archive_read_next_header(reader->get(), &entry)) == ARCHIVE_OK) {
    const std::string name = archive_entry_pathname(entry);
    if (normal(name).empty()) continue;
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) return failed(archive_error_string(writer.get()));
    if (archive_entry_size(entry) > 0)
      if (auto copied = copy_data(reader->get(), writer.get()); !copied) return failed(copied.error().message.c_str());
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) return failed(archive_error_string(writer.get()));
    if (hooks.after_entry) hooks.after_entry(name);
  }
  if (r != ARCHIVE_EOF) return failed(archive_error_string(reader->get()));
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return failed(archive_error_string(writer.get()));
  return {};
}

}  // namespace

Result<void> unpack_archive(const std::string& archive_path, const std::string& target, const UnpackHooks& hooks) {
  if (auto checked = check_all(archive_path); !checked) return checked;
  std::error_code ec;
  if (std::filesystem::exists(target, ec)) return make_error("cannot unpack the update: " + target + " exists");
  if (::mkdir(target.c_str(), 0755) != 0) return make_error("cannot create " + target);
  auto extracted = extract_all(archive_path, target, hooks);
  if (!extracted) std::filesystem::remove_all(target, ec);
  return extracted;
}

}  // namespace pelmor::updater
