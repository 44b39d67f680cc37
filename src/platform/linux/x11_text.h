#pragma once
// X11 text properties as UTF-8.
#include <string>
#include <string_view>

namespace pelmor::platform::linux_impl {

// A STRING property (ICCCM: Latin-1) as UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

enum class TextType { Utf8, Latin1, Compound };

// A text property's bytes by their type: UTF8_STRING (bad sequences replaced),
// STRING (Latin-1) or COMPOUND_TEXT. Always valid UTF-8.
std::string text_property_to_utf8(std::string_view bytes, TextType type);

struct WmClass {
  std::string instance;
  std::string class_name;
};

// WM_CLASS: instance and class, each NUL-terminated, in Latin-1.
WmClass parse_wm_class(std::string_view bytes);

}  // namespace pelmor::platform::linux_impl
