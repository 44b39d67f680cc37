#pragma once
// What the sampler asks the desktop: the frontmost window and the idle time.
#include <cstdint>
#include <string>

#include "util/result.h"

namespace pelmor::platform {

struct FrontWindow {
  std::string app;    // application name, may be empty; valid UTF-8
  std::string title;  // window title, may be empty; valid UTF-8
};

// Called from the sampler thread only; an implementation may keep its own
// connection to the display there.
class ActivityProbe {
 public:
  virtual ~ActivityProbe() = default;
  // The frontmost window; an error when there is none or it cannot be read.
  virtual Result<FrontWindow> front_window() = 0;
  // Whole seconds since the last keyboard or pointer input; an error when the
  // idle time cannot be read.
  virtual Result<std::uint64_t> idle_seconds() = 0;
};

}  // namespace pelmor::platform
