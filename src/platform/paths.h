#pragma once
// Where the application keeps its files.
#include <string>

#include "util/result.h"

namespace pelmor::platform {

class Paths {
 public:
  virtual ~Paths() = default;
  // The application data folder (not created here), or why it cannot be named.
  virtual Result<std::string> data_dir() const = 0;
};

// Creates the folder with its missing parents; an existing folder is fine. The
// error reads like every file error: "Permission denied (os error 13)".
Result<void> create_dir_all(const std::string& path);

// The same, but every folder it makes gets exactly mode whatever the umask;
// folders already there keep theirs.
Result<void> create_dir_all_with_mode(const std::string& path, unsigned mode);

// The same for a folder that only its user may enter: created 0700 (its
// missing parents as create_dir_all makes them), and an existing one that lets
// others in loses their bits.
Result<void> create_private_dir(const std::string& path);

}  // namespace pelmor::platform
