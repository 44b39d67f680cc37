/*
 * Counts brackets outside strings in one forward scan and stops as soon as the count passes the
 * limit, so overly deep text is refused before any recursive parser touches it.
 */
#include "commands/message_depth.h"

namespace pelmor::commands {

const std::string_view too_deep_text = "bridge message nested deeper than 64 levels";

bool nesting_within(std::string_view json, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace pelmor::commands
