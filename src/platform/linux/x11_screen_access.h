#pragma once
// Screen access on X11: nothing to grant, so it is granted whenever an X
// display answers.
#include <optional>
#include <string>

#include "platform/screen_access.h"

namespace pelmor::platform::linux_impl {

class X11ScreenAccess : public ScreenAccess {
 public:
  // display: the display name, or nothing for $DISPLAY.
  explicit X11ScreenAccess(std::optional<std::string> display = std::nullopt)
      : display_(std::move(display)) {}
  bool preflight() override;
  bool request() override { return preflight(); }

 private:
  std::optional<std::string> display_;
};

}  // namespace pelmor::platform::linux_impl
