#pragma once
#include "util/result.h"

namespace pelmor::shell {

// Opens the URL in the user's default handler when the opener's scope allows it.
Result<void> open_url_in_scope(const char* url);

}  // namespace pelmor::shell
