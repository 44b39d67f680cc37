#pragma once
// A fresh directory under $TMPDIR (or /tmp), removed with its contents when the
// object goes out of scope.
#include <filesystem>
#include <string>

namespace pelmor::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name, as text.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace pelmor::testing
