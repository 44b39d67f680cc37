#pragma once
// Which request headers a caller may set. The client, not the caller, owns the
// headers that frame the exchange or name its origin (as a browser's fetch
// does), so a page cannot send an allowed host's address another host's name.
#include <vector>

#include "shell/http/http_client.h"
#include "util/result.h"

namespace pelmor::shell {

// Ok when every header is well formed and the caller's to set. Otherwise
// "invalid request header" (a name that is not a token, a value with a line
// break or NUL) or "request header not allowed: " + the name as given.
Result<void> check_request_headers(const std::vector<Header>& headers);

}  // namespace pelmor::shell
