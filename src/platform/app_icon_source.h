#pragma once
// The icon of an installed application, looked up by its recorded name.
#include <optional>
#include <string>
#include <string_view>

namespace pelmor::platform {

class AppIconSource {
 public:
  virtual ~AppIconSource() = default;
  // The application's icon as Base64 PNG text, or nothing when none is found.
  // The name is a plain file-name component (callers refuse any other).
  virtual std::optional<std::string> find_icon(std::string_view app_name) = 0;
};

}  // namespace pelmor::platform
