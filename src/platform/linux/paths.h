#pragma once
// The XDG data folder: $XDG_DATA_HOME/<id>, else $HOME/.local/share/<id>.
#include <functional>
#include <optional>
#include <string>

#include "platform/paths.h"

namespace pelmor::platform::linux_impl {

using GetEnv = std::function<std::optional<std::string>(const char*)>;

// The canonical path of the running executable (/proc/self/exe), or the reason
// it cannot be read.
Result<std::string> running_executable();

class XdgPaths : public Paths {
 public:
  // getenv is injected for tests; by default the process environment.
  explicit XdgPaths(std::string app_id, GetEnv getenv = {});
  Result<std::string> data_dir() const override;

 private:
  std::string app_id_;
  GetEnv getenv_;
};

}  // namespace pelmor::platform::linux_impl
