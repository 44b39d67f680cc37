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

}  // namespace pelmor::platform
