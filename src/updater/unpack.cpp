#include "updater/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "updater/tree_writer.h"

namespace pelmor::updater {
namespace {

struct ReadCloser {
  void operator()(archive* a) const { archive_read_free(a); }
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

// Writes the entry's data at its offsets (a sparse file keeps its holes), then
// its size, mode and time, all through the descriptor.
Result<void> write_file(archive* in, archive_entry* entry, int fd) {
  const void* block;
  size_t size;
  la_int64_t offset, end = 0;
  int r;
  while ((r = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
    const char* bytes = static_cast<const char*>(block);
    while (size > 0) {
      const ssize_t n = ::pwrite(fd, bytes, size, offset);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return make_error(std::strerror(errno));
      bytes += n, size -= static_cast<size_t>(n), offset += n;
    }
    end = std::max(end, offset);
  }
  if (r != ARCHIVE_EOF) return make_error(archive_error_string(in));
  // A hole at the end has no block of its own.
  const bool hole_at_end = archive_entry_size_is_set(entry) && archive_entry_size(entry) > end;
  if ((hole_at_end && ::ftruncate(fd, archive_entry_size(entry)) != 0) ||
      ::fchmod(fd, archive_entry_perm(entry) & 0777) != 0)
    return make_error(std::strerror(errno));
  const timespec times[2] = {{0, UTIME_OMIT}, {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
  if (archive_entry_mtime_is_set(entry)) ::futimens(fd, times);
  return {};
}

// A folder's mode and time, set once everything in it is written: a read-only
// folder in the archive still receives its files.
struct Folder {
  std::vector<std::string> path;
  mode_t mode;
  std::optional<timespec> mtime;
};

Result<void> finish_folders(const TreeWriter& tree, std::vector<Folder> folders) {
  // Deepest first, so a folder closed to its owner is never walked through.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const Folder& a, const Folder& b) { return a.path.size() > b.path.size(); });
  for (const auto& folder : folders) {
    auto fd = tree.open_folder(folder.path);
    if (!fd) return fd.error();
    if (::fchmod(fd->get(), folder.mode) != 0) return make_error(joined(folder.path) + ": " + std::strerror(errno));
    if (folder.mtime) {
      const timespec times[2] = {{0, UTIME_OMIT}, *folder.mtime};
      ::futimens(fd->get(), times);
    }
  }
  return {};
}

// One entry, placed through the tree's descriptors. The archive was checked
// whole, but the names are checked again: a ".." here would climb.
Result<void> write_entry(archive* in, archive_entry* entry, const TreeWriter& tree, std::vector<Folder>& folders) {
  const std::vector<std::string> path = components(normal(archive_entry_pathname(entry)));
  if (const char* hard = archive_entry_hardlink(entry)) {
    if (!plain_relative(hard) || normal(hard).empty()) return make_error(std::string(hard) + " leaves the target folder");
    return tree.make_hard_link(path, components(normal(hard)));
  }
  switch (archive_entry_filetype(entry)) {
    case AE_IFDIR: {
      std::optional<timespec> mtime;
      if (archive_entry_mtime_is_set(entry)) mtime = timespec{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)};
      folders.push_back({path, static_cast<mode_t>(archive_entry_perm(entry) & 0777), mtime});
      return tree.make_folder(path);
    }
    case AE_IFREG: {
      auto fd = tree.create_file(path);
      if (!fd) return fd.error();
      if (auto written = write_file(in, entry, fd->get()); !written)
        return make_error(joined(path) + ": " + written.error().message);
      if (::close(fd->release()) != 0) return make_error(joined(path) + ": " + std::strerror(errno));
      return {};
    }
    case AE_IFLNK: {
      const char* to = archive_entry_symlink(entry);
      return tree.make_symlink(path, to ? to : "");
    }
    default:
      return make_error(joined(path) + " is a device, FIFO or socket file");
  }
}

// Unpacks into target through folder descriptors (tree_writer.h): no path is
// looked at first and opened by name afterwards, so a link swapped in while
// unpacking is met as a link and refused, never followed.
Result<void> extract_all(const std::string& path, const std::string& target, const UnpackHooks& hooks) {
  auto failed = [](const std::string& text) { return make_error("cannot unpack the update: " + text); };
  auto reader = open_reader(path);
  if (!reader) return reader.error();
  auto tree = TreeWriter::open(target);
  if (!tree) return failed(tree.error().message);
  std::vector<Folder> folders;
  archive_entry* entry = nullptr;
  int r;
  while ((r = archive_read_next_header(reader->get(), &entry)) == ARCHIVE_OK) {
    const char* raw = archive_entry_pathname(entry);
    const std::string name = raw ? raw : "";
    if (!plain_relative(name)) return failed(name + " leaves the target folder");
    if (normal(name).empty()) continue;
    if (auto written = write_entry(reader->get(), entry, *tree, folders); !written)
      return failed(written.error().message);
    if (hooks.after_entry) hooks.after_entry(name);
  }
  if (r != ARCHIVE_EOF) return failed(archive_error_string(reader->get()));
  if (auto finished = finish_folders(*tree, std::move(folders)); !finished) return failed(finished.error().message);
  return {};
}

}  // namespace

Result<void> unpack_archive(const std::string& archive_path, const std::string& target, const UnpackHooks& hooks) {
  if (auto checked = check_all(archive_path); !checked) return checked;
  std::error_code ec;
  if (std::filesystem::exists(target, ec)) return make_error("cannot unpack the update: " + target + " exists");
  if (::mkdir(target.c_str(), 0755) != 0) return make_error("cannot create " + target);
  auto extracted = extract_all(archive_path, target, hooks);
  if (!extracted) remove_tree(target);
  return extracted;
}

}  // namespace pelmor::updater
