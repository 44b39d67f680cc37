/*
 * Parses semantic version strings into Version and orders them by semver precedence. Parsing peels
 * off the build part, then the pre-release part, then the three numeric core parts, using helpers
 * that split on a separator and test digit and identifier rules. is_newer combines parsing and
 * comparison, so an unparsable version on either side never counts as newer.
 */
#include "updater/semver.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pelmor::updater {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A numeric part: digits, no leading zero.
std::optional<unsigned long long> number(std::string_view s) {
  // Refuses leading zeros ("01") but accepts "0". from_chars also fails on values beyond unsigned
  // long long, so an overflowing part is refused rather than wrapped.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// Keeps empty pieces, so "1..2" gives {"1","","2"}, and the empty piece later fails a digit or
// identifier test.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool identifier(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  std::string_view core = text, pre, build;
  // '+' is split off first because '-' may appear inside build metadata: "1.0.0-rc+build-1" has
  // core "1.0.0-rc". The build part is validated but not stored, so it never affects compare.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    for (auto id : split(build, '.'))
      if (!identifier(id)) return std::nullopt;
  }
  // The first '-' starts the pre-release, so "1.0.0-rc-1" has the single identifier "rc-1".
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    if (pre.empty()) return std::nullopt;
  }
  auto nums = split(core, '.');
  if (nums.size() != 3) return std::nullopt;
  Version v;
  auto a = number(nums[0]), b = number(nums[1]), c = number(nums[2]);
  if (!a || !b || !c) return std::nullopt;
  v.major = *a, v.minor = *b, v.patch = *c;
  if (!pre.empty()) {
    for (auto id : split(pre, '.')) {
      // An all-digit identifier must also pass number, so "1.0.0-rc.01" is refused.
      if (!identifier(id) || (all_digits(id) && !number(id))) return std::nullopt;
      v.pre.emplace_back(id);
    }
  }
  return v;
}

int compare(const Version& a, const Version& b) {
  auto cmp = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre.empty() || b.pre.empty()) return cmp(a.pre.empty(), b.pre.empty());
  // Both versions have pre-release parts here, and identifiers are compared pairwise up to the
  // shorter list.
  for (size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // Digit identifiers compare by value, not text, so "rc.10" ranks above "rc.9".
      if (int c = cmp(*number(x), *number(y))) return c;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    } else if (int c = x.compare(y)) {
      return c < 0 ? -1 : 1;
    }
  }
  // When all shared identifiers match, the longer list ranks higher: "1.0.0-alpha" is below
  // "1.0.0-alpha.1".
  return cmp(a.pre.size(), b.pre.size());
}

bool is_newer(std::string_view candidate, std::string_view running) {
  auto c = parse_version(candidate), r = parse_version(running);
  // is_newer("1.0.0", "1.0.0-rc.1") is true; is_newer("v1.0.1", "1.0.0") is false because "v1.0.1"
  // does not parse.
  return c && r && compare(*c, *r) > 0;
}

}  // namespace pelmor::updater
