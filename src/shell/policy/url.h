#pragma once
// A strict parser for absolute http(s)-style URLs, used to decide whether the
// HTTP client may contact an address. It accepts less than a browser does: any
// form whose meaning could differ between parsers is refused.
#include <optional>
#include <string>
#include <string_view>

namespace pelmor::shell {

struct Url {
  std::string scheme;  // lower case
  bool has_userinfo = false;
  std::string host;    // lower case, reg-name or dotted IPv4
  int port = 0;        // explicit or the scheme's default (0: none known)
  std::string path;    // starts with "/" (an empty path reads as "/")
  std::string query;   // without "?"; fragment dropped

  // scheme://host:port/path?query, the form that is actually requested.
  std::string serialize() const;
};

// Parses "scheme://[userinfo@]host[:port][/path][?query][#fragment]". Refuses
// (nothing) a missing "//", an empty or bracketed host, a host with other
// characters than letters, digits, "-" and ".", empty labels, a bad port, and any
// space, control character, backslash or non-ASCII byte anywhere.
std::optional<Url> parse_url(std::string_view text);

// The scheme of "scheme:...", lower-cased, or nothing when there is none.
std::optional<std::string> url_scheme(std::string_view text);

}  // namespace pelmor::shell
