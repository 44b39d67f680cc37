#pragma once
// Desktop notifications (the daily reminder).
#include <string_view>

#include "util/result.h"

namespace pelmor::platform {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Hands a notification with this title and body over for delivery. Success
  // means handed over, not seen; it must not wait for the display.
  virtual Result<void> show(std::string_view title, std::string_view body) = 0;
};

}  // namespace pelmor::platform
