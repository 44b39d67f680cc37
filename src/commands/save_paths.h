#pragma once
// The paths the user chose in a save dialog during this run. save_pdf writes only
// to these, so a page can never make the core write anywhere else. The shell adds
// the dialog's answer; tests and bridge-server add paths directly.
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace pelmor::commands {

class SavePathRegistry {
 public:
  // Paths are compared as given, byte for byte: the shell passes the dialog's
  // absolute path and the interface sends that same text back.
  void add(std::string path);
  bool contains(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> paths_;
};

}  // namespace pelmor::commands
