/*
 * Turns the pattern strings into Rules once, at construction. Each URL text is then parsed with
 * parse_url and compared to the rules in order on scheme, port, host and path. The first rule that
 * matches all four allows the URL.
 */
#include "shell/policy/http_scope.h"

#include <stdexcept>

#include "shell/policy/glob.h"

namespace pelmor::shell {

std::string url_refused_text(std::string_view url) {
  return "url not allowed on the configured scope: " + std::string(url);
}

HttpScope::HttpScope(std::span<const std::string_view> patterns) {
  for (auto pattern : patterns) {
    // Swap a leading "*." for a plain label so the pattern parses as a URL.
    std::string text(pattern);
    auto host_at = text.find("://");
    bool subdomains = host_at != std::string::npos && text.compare(host_at + 3, 2, "*.") == 0;
    if (subdomains) text.replace(host_at + 3, 1, "x");
    auto path_at = text.find('/', host_at == std::string::npos ? 0 : host_at + 3);
    std::string glob = path_at == std::string::npos ? "/*" : text.substr(path_at);
    auto url = parse_url(text.substr(0, path_at));
    if (!url || url->has_userinfo) throw std::invalid_argument("bad URL pattern: " + std::string(pattern));
    Rule rule{url->scheme, url->host, subdomains, url->port, glob};
    if (subdomains) rule.host = rule.host.substr(1);  // ".domain"
    rules_.push_back(std::move(rule));
  }
}

bool HttpScope::allows(const Url& url) const {
  for (const auto& rule : rules_) {
    if (url.scheme != rule.scheme || url.port != rule.port) continue;
    // "a.example.com" ends with ".example.com" and is longer, so it matches; "example.com" itself
    // lacks the leading dot and does not.
    bool host_ok = rule.subdomains
                       ? url.host.size() > rule.host.size() && url.host.ends_with(rule.host)
                       : url.host == rule.host;
    if (host_ok && glob_match(rule.path_glob, url.path)) return true;
  }
  return false;
}

Result<Url> HttpScope::check(std::string_view text) const {
  auto url = parse_url(text);
  if (!url || url->has_userinfo || !allows(*url)) return make_error(url_refused_text(text));
  return *url;
}

}  // namespace pelmor::shell
