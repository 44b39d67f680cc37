#pragma once
// Writing and removing a folder tree through folder descriptors only. Every
// component of every path is opened relative to the one before it without
// following links, so a link swapped in anywhere on the way, at any moment, is
// refused rather than followed: there is no gap between a check and a use.
#include <sys/types.h>

#include <string>
#include <vector>

#include "util/result.h"

namespace pelmor::updater {

// A descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  int get() const { return fd_; }
  int release();

 private:
  int fd_;
};

// Paths are non-empty lists of plain components (no "", "." or ".."; the
// caller has checked them). A failure's message names the path and the
// system's reason.
class TreeWriter {
 public:
  // root must be a folder and no link.
  static Result<TreeWriter> open(const std::string& root);

  // The folder holding path's last component, missing folders on the way made
  // 0755 (less the umask), and that last component's name.
  struct Place {
    Fd folder;
    std::string name;
  };
  Result<Place> place_of(const std::vector<std::string>& path) const;

  // The folder at path itself, opened for changing its mode and times.
  Result<Fd> open_folder(const std::vector<std::string>& path) const;

  Result<void> make_folder(const std::vector<std::string>& path) const;
  // A new file, write-only, replacing a file or link of that name.
  Result<Fd> create_file(const std::vector<std::string>& path) const;
  Result<void> make_symlink(const std::vector<std::string>& path, const std::string& target) const;
  // A hard link to the existing file at existing (never through a link).
  Result<void> make_hard_link(const std::vector<std::string>& path, const std::vector<std::string>& existing) const;

 private:
  explicit TreeWriter(Fd root) : root_(std::move(root)) {}
  Result<Fd> walk(const std::vector<std::string>& path, std::size_t count, bool create) const;
  Fd root_;
};

// Removes root and everything below it without following a link below it.
// Never fails; what cannot be removed stays.
void remove_tree(const std::string& root);

}  // namespace pelmor::updater
