#pragma once
// What the opener may hand to the desktop: URLs within its scope, and files only
// when this run's save dialog produced them.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace pelmor::shell {

class OpenerScope {
 public:
  // Patterns are globs over the whole URL ("https://*"); the scheme is compared
  // without regard to case.
  explicit OpenerScope(std::span<const std::string_view> url_patterns);

  // Nothing when the URL is in scope; else "url not allowed by the opener scope: " + url.
  // Control characters are always refused.
  Result<void> check_url(std::string_view url) const;

 private:
  std::vector<std::string> patterns_;
};

// Nothing when saved(path) holds for an absolute path; else
// "path not allowed: only files saved through the save dialog can be opened: " + path.
Result<void> check_saved_path(std::string_view path, const std::function<bool(std::string_view)>& saved);

}  // namespace pelmor::shell
