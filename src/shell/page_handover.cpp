/*
 * Carries what a page reports as it is let go into the next page. kLeavingQuestion runs in the old
 * page, and read_page_answer turns the JSON text it yields into a PageAnswer. shell_values_script
 * then builds the user script that gives the kept place, the platform name and the tray flag to
 * the page made next.
 */
#include "shell/page_handover.h"

#include "platform/platform_name.h"

namespace pelmor::shell {

using Json = nlohmann::json;

// Each value is asked only when the bridge has it as a function, otherwise its default stands; the
// result is text for read_page_answer.
const char* const kLeavingQuestion =
    "(() => { const b = window.__PELMOR__;"
    " const ask = (name, none) => (b && typeof b[name] === 'function' ? b[name]() : none);"
    " return JSON.stringify({ holdsWork: ask('_holdsWork', false), place: ask('_place', null) }); })()";

PageAnswer read_page_answer(std::string_view text) {
  PageAnswer answer;
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return answer;
  const auto holds = parsed.find("holdsWork");
  // Only a boolean false clears it: a missing key, the string "false" or a number all leave
  // holds_work true.
  answer.holds_work = holds == parsed.end() || !holds->is_boolean() || holds->get<bool>();
  const auto place = parsed.find("place");
  // The size is the compact dump's, so {"a":1} counts 7 bytes against kMaxPlaceBytes.
  if (place != parsed.end() && place->is_object() && place->dump().size() <= kMaxPlaceBytes) answer.place = *place;
  return answer;
}

std::string shell_values_script(std::optional<bool> tray_host, const Json& place) {
  Json values = {{"platform", std::string(platform::kPlatformName)},
                 {"trayHost", tray_host ? Json(*tray_host) : Json(nullptr)},
                 {"place", place.is_object() ? place : Json(nullptr)}};
  // ASCII-only JSON is a valid script expression in any engine (no U+2028 inside).
  std::string literal = values.dump(-1, ' ', true, Json::error_handler_t::replace);
  // defineProperty with only a value makes the property non-writable and non-configurable, and
  // freeze stops changes to its members, so page script cannot swap what the shell set.
  return "Object.defineProperty(window,\"__PELMOR_SHELL__\",{value:Object.freeze(" + literal + ")});";
}

}  // namespace pelmor::shell
