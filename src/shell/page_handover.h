#pragma once
// What the shell carries from a page it lets go to the page it makes next, and
// what it tells every page it makes. Plain C++: the page's answer arrives as
// JSON text and the values leave as a user script.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace pelmor::shell {

// The expression the shell evaluates in the hidden page before letting it go:
// JSON text {holdsWork, place}. A page without the bridge holds no work.
extern const char* const kLeavingQuestion;

// A place is small; anything larger than this is not kept.
inline constexpr std::size_t kMaxPlaceBytes = 4096;

struct PageAnswer {
  bool holds_work = true;
  nlohmann::json place;  // null when the page gave none worth keeping
};

// Anything but a clear "holds no work" holds the page. The place is kept only
// when it is a JSON object of at most kMaxPlaceBytes.
PageAnswer read_page_answer(std::string_view text);

// The user script that hands the page window.__PELMOR_SHELL__ =
// frozen {platform: this build's, trayHost: true | false | null, place: the kept place or null}.
std::string shell_values_script(std::optional<bool> tray_host, const nlohmann::json& place);

}  // namespace pelmor::shell
