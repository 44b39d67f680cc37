/*
 * Validates caller headers in order and stops at the first failure: each must be well formed, then
 * its lowercased name must be neither a listed name nor start with a listed prefix.
 */
#include "shell/http/request_headers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace pelmor::shell {
namespace {

// A browser's forbidden request headers, plus the method overrides (no caller
// here needs one). Compared without regard to case.
constexpr std::array<std::string_view, 24> kForbidden = {
    "accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method",
    "connection",     "content-length",  "cookie",                         "cookie2",
    "date",           "dnt",             "expect",                         "host",
    "keep-alive",     "origin",          "referer",                        "set-cookie",
    "te",             "trailer",         "transfer-encoding",              "upgrade",
    "via",            "x-http-method",   "x-http-method-override",         "x-method-override",
};
// Any name starting with these is refused, e.g. "Sec-Fetch-Mode" lowercases to "sec-fetch-mode"
// and matches "sec-".
constexpr std::array<std::string_view, 2> kForbiddenPrefixes = {"proxy-", "sec-"};

bool well_formed(const Header& h) {
  auto token_char = [](char c) {
    auto u = static_cast<unsigned char>(c);
    // Printable ASCII other than space and colon: tab, DEL and bytes above 0x7f fail too, so a
    // name cannot hold a separator.
    return u > 0x20 && u < 0x7f && c != ':';
  };
  // Values may hold any byte but CR, LF and NUL, which could end the header line early; empty
  // values pass.
  auto value_char = [](char c) { return c != '\r' && c != '\n' && c != '\0'; };
  return !h.first.empty() && std::all_of(h.first.begin(), h.first.end(), token_char) &&
         std::all_of(h.second.begin(), h.second.end(), value_char);
}

// Taken by value so it can be lowercased in place without changing the caller's header.
bool forbidden(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto is_prefix = [&](std::string_view prefix) { return name.starts_with(prefix); };
  return std::find(kForbidden.begin(), kForbidden.end(), name) != kForbidden.end() ||
         std::any_of(kForbiddenPrefixes.begin(), kForbiddenPrefixes.end(), is_prefix);
}

}  // namespace

Result<void> check_request_headers(const std::vector<Header>& headers) {
  for (const auto& header : headers) {
    if (!well_formed(header)) return make_error("invalid request header");
    if (forbidden(header.first)) return make_error("request header not allowed: " + header.first);
  }
  return {};
}

}  // namespace pelmor::shell
