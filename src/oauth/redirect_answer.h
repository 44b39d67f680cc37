#pragma once
#include <string_view>

namespace pelmor::oauth {

// The page the browser shows after the redirect.
std::string_view redirect_page();

// The whole HTTP answer sent on every connection of the listener.
std::string_view redirect_answer();

}  // namespace pelmor::oauth
