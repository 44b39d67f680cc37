#pragma once
// Launch at login. The registration file itself is the state: nothing about it
// is kept in the settings.
#include "util/result.h"

namespace pelmor::platform {

class LoginItem {
 public:
  virtual ~LoginItem() = default;
  // Writes the registration (again, when it exists). Fails when the program's
  // path is not absolute or does not exist, or the file cannot be written.
  virtual Result<void> enable() = 0;
  // Removes the registration; succeeds when there is none.
  virtual Result<void> disable() = 0;
  virtual Result<bool> is_enabled() = 0;
};

}  // namespace pelmor::platform
