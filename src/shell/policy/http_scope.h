#pragma once
// The HTTP client's URL allow-list, matched on the parsed URL so that look-alike
// hosts, user-info tricks and allowed text inside a query never pass.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/policy/url.h"
#include "util/result.h"

namespace pelmor::shell {

// "url not allowed on the configured scope: " + url
std::string url_refused_text(std::string_view url);

class HttpScope {
 public:
  // Patterns are "scheme://host[:port]/path-glob"; a host "*.domain" matches
  // proper subdomains only. A malformed pattern is a programming error.
  explicit HttpScope(std::span<const std::string_view> patterns);

  // The parsed URL when it may be requested, else the refusal text. URLs with
  // user-info are always refused.
  Result<Url> check(std::string_view url) const;

 private:
  struct Rule {
    std::string scheme;
    std::string host;  // exact, or the suffix after "*" when wildcard
    bool subdomains = false;
    int port = 0;
    std::string path_glob;
  };
  bool allows(const Url& url) const;

  std::vector<Rule> rules_;
};

}  // namespace pelmor::shell
