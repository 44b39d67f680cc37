#pragma once
// X11 text properties as UTF-8.
#include <string>
#include <string_view>

namespace pelmor::platform::linux_impl {

// A STRING property (ICCCM: Latin-1) as UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

struct WmClass {
  std::string instance;
  std::string class_name;
};

// WM_CLASS: instance and class, each NUL-terminated, in Latin-1.
WmClass parse_wm_class(std::string_view bytes);

}  // namespace pelmor::platform::linux_impl
