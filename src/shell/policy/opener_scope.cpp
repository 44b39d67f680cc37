/*
 * Checks URLs for the opener against whole-URL globs, after refusing control bytes and text
 * without a scheme. Files are checked through a predicate the caller supplies.
 */
#include "shell/policy/opener_scope.h"

#include <algorithm>

#include "shell/policy/glob.h"
#include "shell/policy/url.h"

namespace pelmor::shell {

OpenerScope::OpenerScope(std::span<const std::string_view> url_patterns)
    : patterns_(url_patterns.begin(), url_patterns.end()) {}

Result<void> OpenerScope::check_url(std::string_view url) const {
  auto refused = make_error("url not allowed by the opener scope: " + std::string(url));
  bool has_control = std::any_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
  auto scheme = url_scheme(url);
  if (has_control || !scheme) return refused;
  std::string normalised = *scheme + std::string(url.substr(scheme->size()));
  for (const auto& pattern : patterns_) {
    if (glob_match(pattern, normalised)) return {};
  }
  return refused;
}

Result<void> check_saved_path(std::string_view path, const std::function<bool(std::string_view)>& saved) {
  // A relative path, or an empty predicate, is refused without calling anything.
  if (path.starts_with('/') && saved && saved(path)) return {};
  return make_error("path not allowed: only files saved through the save dialog can be opened: " +
                    std::string(path));
}

}  // namespace pelmor::shell
