#pragma once
// Whether this process may read other windows' titles (Screen Recording on macOS).

namespace pelmor::platform {

class ScreenAccess {
 public:
  virtual ~ScreenAccess() = default;
  // Whether access is granted now; never asks the user.
  virtual bool preflight() = 0;
  // Asks for access where the platform can; whether it is granted.
  virtual bool request() = 0;
};

}  // namespace pelmor::platform
