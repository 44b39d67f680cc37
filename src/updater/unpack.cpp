#include "updater/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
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

// The path inside the folder after resolving "." and ".." textually, from the
// parts already there; false when it climbs above the folder.
bool stays_inside(std::vector<std::string> base, const std::string& relative) {
  for (const auto& part : components(relative)) {
    if (part == ".") continue;
    if (part == "..") {
      if (base.empty()) return false;
      base.pop_back();
    } else {
      base.push_back(part);
    }
  }
  return true;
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

// Whether a proper prefix of path is one of the archive's own links. A link is
// checked against the folder as written, so nothing may be placed through one
// (a link inside a linked folder could otherwise climb out).
bool through_link(const std::string& path, const std::set<std::string>& links) {
  for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (links.count(path.substr(0, slash))) return true;
  return false;
}

Result<void> check_entry(archive_entry* entry, std::set<std::string>& links) {
  const char* raw = archive_entry_pathname(entry);
  const std::string path = raw ? raw : "";
  auto refused = [&](const std::string& why) { return make_error("update archive refused: " + path + " " + why); };
  if (!plain_relative(path)) return refused("leaves the target folder");
  if (through_link(normal(path), links)) return refused("lies behind a link");
  if (const char* hard = archive_entry_hardlink(entry)) {
    if (!plain_relative(hard) || through_link(normal(hard), links) || links.count(normal(hard)))
      return refused("is a hard link leaving the target folder");
    return {};
  }
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
      return {};
    case AE_IFLNK: {
      const char* to = archive_entry_symlink(entry);
      std::string target = to ? to : "";
      auto dir = components(path);
      if (!dir.empty()) dir.pop_back();
      if (target.empty() || target.front() == '/' || !stays_inside(dir, target))
        return refused("is a link leaving the target folder");
      links.insert(normal(path));
      return {};
    }
    default:
      return refused("is a device, FIFO or socket file");
  }
}

Result<void> check_all(const std::string& path) {
  auto reader = open_reader(path);
  if (!reader) return reader.error();
  archive_entry* entry = nullptr;
  std::set<std::string> links;
  int r;
  while ((r = archive_read_next_header(reader->get(), &entry)) == ARCHIVE_OK) {
    if (auto ok = check_entry(entry, links); !ok) return ok;
  }
  if (r != ARCHIVE_EOF) return make_error("cannot read the update archive: " + std::string(archive_error_string(reader->get())));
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

Result<void> extract_all(const std::string& path, const std::string& target) {
  auto reader = open_reader(path);
  if (!reader) return reader.error();
  std::unique_ptr<archive, WriteCloser> writer(archive_write_disk_new());
  // Paths are absolute here (the target put in front) and were checked above;
  // libarchive's symlink guard would also refuse links above the target (a home
  // folder reached through a link), so the check above stands in for it.
  archive_write_disk_set_options(writer.get(),
                                 ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  auto failed = [](const char* text) { return make_error("cannot unpack the update: " + std::string(text ? text : "")); };
  archive_entry* entry = nullptr;
  int r;
  while ((r = archive_read_next_header(reader->get(), &entry)) == ARCHIVE_OK) {
    archive_entry_set_pathname(entry, (target + "/" + archive_entry_pathname(entry)).c_str());
    if (const char* hard = archive_entry_hardlink(entry)) archive_entry_set_hardlink(entry, (target + "/" + hard).c_str());
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) return failed(archive_error_string(writer.get()));
    if (archive_entry_size(entry) > 0)
      if (auto copied = copy_data(reader->get(), writer.get()); !copied) return failed(copied.error().message.c_str());
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) return failed(archive_error_string(writer.get()));
  }
  if (r != ARCHIVE_EOF) return failed(archive_error_string(reader->get()));
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return failed(archive_error_string(writer.get()));
  return {};
}

}  // namespace

Result<void> unpack_archive(const std::string& archive_path, const std::string& target) {
  if (auto checked = check_all(archive_path); !checked) return checked;
  std::error_code ec;
  if (std::filesystem::exists(target, ec)) return make_error("cannot unpack the update: " + target + " exists");
  if (::mkdir(target.c_str(), 0755) != 0) return make_error("cannot create " + target);
  auto extracted = extract_all(archive_path, target);
  if (!extracted) std::filesystem::remove_all(target, ec);
  return extracted;
}

}  // namespace pelmor::updater
