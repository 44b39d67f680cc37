#pragma once
// Semantic versions: MAJOR.MINOR.PATCH with an optional pre-release and build
// part, compared by the semver precedence rules (build metadata is ignored).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmor::updater {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated identifiers; empty for a release
};

// Nothing when text is not a semantic version ("1.2", "v1.2.3", "01.2.3").
std::optional<Version> parse_version(std::string_view text);

// <0, 0, >0 like strcmp.
int compare(const Version& a, const Version& b);

// True only when candidate is a version strictly newer than running; false when
// either does not parse.
bool is_newer(std::string_view candidate, std::string_view running);

}  // namespace pelmor::updater
