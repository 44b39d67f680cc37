#pragma once
// A bridge message's text read as JSON, the same way wherever messages arrive
// (the shell's bridge, the test bridge server).
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "util/result.h"

namespace pelmor::commands {

// The text with every UTF-16 surrogate escape that is not half of a pair
// ("\ud800" alone, or a low half with no high one before it) written as
// "\ufffd". The page's JSON.stringify writes a lone half so, and the JSON reader
// refuses it, which would refuse a whole message for one broken character of
// one text. Everything else is kept byte for byte, text that is no JSON too.
std::string with_lone_surrogates_replaced(std::string_view json);

// Refused with too_deep_text when it nests deeper than kMaxMessageDepth;
// otherwise the parsed value, discarded (is_discarded()) when the text is no
// JSON. A lone surrogate reads as U+FFFD.
Result<Json> parse_message(std::string_view text);

}  // namespace pelmor::commands
