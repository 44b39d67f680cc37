#pragma once
// Reading the browser's redirect request: the first "code=" or "error=" query
// parameter of its request line decides.
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::oauth {

// "+" is a blank, each %XX one byte; a "%" without two hex digits stays as it is.
// The bytes are then read as UTF-8 (invalid sequences become U+FFFD).
std::string form_decode(std::string_view text);

// The code, or the failure "authorization denied: error=…"; nullopt when the
// request is not a redirect (no request target, no query, no matching parameter).
// With an expected state, a redirect whose decoded "state" parameter is not that
// value (or that has none) is not ours either: nullopt.
std::optional<Result<std::string>> read_redirect(std::string_view request,
                                                 std::optional<std::string_view> state = std::nullopt);

}  // namespace pelmor::oauth
