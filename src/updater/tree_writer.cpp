/*
 * Implements TreeWriter and remove_tree with POSIX *at calls. Each operation starts from a dup of
 * the root descriptor, opens every folder component relative to the previous one with O_NOFOLLOW
 * and O_DIRECTORY, and acts on the last name inside the final folder descriptor. Fd owns each
 * descriptor and closes it when replaced or destroyed, so folders opened during a failed walk are
 * closed. Creating calls go through replacing, which retries once after unlinking a non-folder in
 * the way. remove_tree empties folders by descriptor, recursing into subfolders, before removing
 * each by name.
 */
#include "updater/tree_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace pelmor::updater {
namespace {

// O_DIRECTORY makes a non-folder fail and O_NOFOLLOW makes a final link fail; walk reports both
// ELOOP and ENOTDIR as "is not a folder".
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string joined(const std::vector<std::string>& path, std::size_t count) {
  std::string out;
  // Joins the first count components for messages: {"a","b","c"} with count 2 gives "a/b".
  for (std::size_t i = 0; i < count; ++i) out += (i ? "/" : "") + path[i];
  return out;
}

// The default argument reads errno at the call, so failed must be called before anything else can
// change errno.
Error failed(const std::string& what, int code = errno) { return make_error(what + ": " + std::strerror(code)); }

// Runs make; when the name is taken by a file or link, removes that and runs it
// once more (an archive may write a path twice; the later entry wins).
Result<void> replacing(int folder, const std::string& name, const std::string& what, const std::function<int()>& make) {
  if (make() == 0) return {};
  // Only EEXIST leads to a retry. unlinkat with flags 0 does not remove folders, and its EISDIR is
  // reported as EEXIST, so a folder in the way reads as "File exists".
  if (errno != EEXIST) return failed(what);
  if (::unlinkat(folder, name.c_str(), 0) != 0) return failed(what, errno == EISDIR ? EEXIST : errno);
  // A second failure, for example because the name was taken again in between, is reported; there
  // is no third try.
  if (make() != 0) return failed(what);
  return {};
}

// Empties the folder open at fd; its subfolders are entered without following
// links and made enterable first, so a read-only one still goes.
void empty_folder(int fd) {
  // fdopendir takes ownership of the descriptor it is given, so it gets a dup, and closedir leaves
  // fd open for the removals below.
  DIR* listing = ::fdopendir(::dup(fd));
  if (!listing) return;
  // Names are collected and the listing closed before anything is removed, so removals never run
  // while the directory stream is being read.
  std::vector<std::string> names;
  while (dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  for (const auto& name : names) {
    // Plain files and links go with unlinkat. A name that is not removed this way is opened as a
    // folder without following links; if that open also fails, the name is skipped and stays.
    if (::unlinkat(fd, name.c_str(), 0) == 0) continue;
    Fd child(::openat(fd, name.c_str(), kFolderFlags));
    if (child.get() < 0) continue;
    ::fchmod(child.get(), 0700);
    empty_folder(child.get());
    ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

// A negative value means no descriptor, so a moved-from or empty Fd closes nothing.
Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    // The held descriptor is closed before the other's is taken, so walk's loop closes each parent
    // folder once its child is open.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

// After release the caller owns the returned descriptor and must close it.
int Fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<TreeWriter> TreeWriter::open(const std::string& root) {
  // O_NOFOLLOW refuses root only when its last component is a link; the components before it are
  // resolved normally.
  Fd fd(::open(root.c_str(), kFolderFlags));
  if (fd.get() < 0) return failed(root);
  return TreeWriter(std::move(fd));
}

// The folder reached through the first count components; each is opened from
// the one before with O_NOFOLLOW, so a link in the way fails with ELOOP.
Result<Fd> TreeWriter::walk(const std::vector<std::string>& path, std::size_t count, bool create) const {
  // Works on a dup so root_ stays open for later calls; a count of 0 returns the root itself.
  Fd at(::dup(root_.get()));
  if (at.get() < 0) return failed("the target folder");
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = path[i].c_str();
    Fd next(::openat(at.get(), name, kFolderFlags));
    // Only a missing component is created. EEXIST from a concurrent mkdir is accepted, and the
    // name is reopened with O_NOFOLLOW, so a link placed there is still refused.
    if (next.get() < 0 && errno == ENOENT && create) {
      if (::mkdirat(at.get(), name, 0755) != 0 && errno != EEXIST) return failed(joined(path, i + 1));
      next = Fd(::openat(at.get(), name, kFolderFlags));
    }
    if (next.get() < 0) {
      if (errno == ELOOP || errno == ENOTDIR) return make_error(joined(path, i + 1) + " is not a folder");
      return failed(joined(path, i + 1));
    }
    at = std::move(next);
  }
  return at;
}

Result<TreeWriter::Place> TreeWriter::place_of(const std::vector<std::string>& path) const {
  // Walks all but the last component, creating missing folders; path must be non-empty.
  auto folder = walk(path, path.size() - 1, true);
  if (!folder) return folder.error();
  return Place{std::move(*folder), path.back()};
}

Result<Fd> TreeWriter::open_folder(const std::vector<std::string>& path) const {
  // With create false, a missing folder is an error and is never made.
  return walk(path, path.size(), false);
}

Result<void> TreeWriter::make_folder(const std::vector<std::string>& path) const {
  auto place = place_of(path);
  if (!place) return place.error();
  // EEXIST is accepted, so an archive that lists a folder twice still succeeds.
  if (::mkdirat(place->folder.get(), place->name.c_str(), 0755) != 0 && errno != EEXIST)
    return failed(joined(path, path.size()));
  // One that was there already must be a folder too.
  Fd made(::openat(place->folder.get(), place->name.c_str(), kFolderFlags));
  if (made.get() < 0) return make_error(joined(path, path.size()) + " is not a folder");
  return {};
}

Result<Fd> TreeWriter::create_file(const std::vector<std::string>& path) const {
  auto place = place_of(path);
  if (!place) return place.error();
  Fd file;
  auto made = replacing(place->folder.get(), place->name, joined(path, path.size()), [&] {
    // O_EXCL with O_NOFOLLOW makes an existing file or link fail with EEXIST instead of being
    // opened or followed. replacing then unlinks it and retries. The file starts at mode 0600.
    file = Fd(::openat(place->folder.get(), place->name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return file.get() < 0 ? -1 : 0;
  });
  if (!made) return made.error();
  return file;
}

Result<void> TreeWriter::make_symlink(const std::vector<std::string>& path, const std::string& target) const {
  auto place = place_of(path);
  if (!place) return place.error();
  return replacing(place->folder.get(), place->name, joined(path, path.size()),
                   [&] { return ::symlinkat(target.c_str(), place->folder.get(), place->name.c_str()); });
}

Result<void> TreeWriter::make_hard_link(const std::vector<std::string>& path,
                                        const std::vector<std::string>& existing) const {
  // The existing file's folder is walked without creating anything, so a link to a path under a
  // missing folder fails.
  auto from = walk(existing, existing.size() - 1, false);
  if (!from) return from.error();
  auto place = place_of(path);
  if (!place) return place.error();
  // Flags 0: a link at existing is linked itself, never followed.
  return replacing(place->folder.get(), place->name, joined(path, path.size()), [&] {
    return ::linkat(from->get(), existing.back().c_str(), place->folder.get(), place->name.c_str(), 0);
  });
}

void remove_tree(const std::string& root) {
  // A root that is itself a link is left alone, and chmod 0700 lets a read-only root be emptied
  // before rmdir removes it by name.
  Fd fd(::open(root.c_str(), kFolderFlags));
  if (fd.get() < 0) return;
  ::fchmod(fd.get(), 0700);
  empty_folder(fd.get());
  ::rmdir(root.c_str());
}

}  // namespace pelmor::updater
