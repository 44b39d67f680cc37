#include "oauth/redirect_request.h"

#include <algorithm>
#include <vector>

#include "util/utf8.h"

namespace pelmor::oauth {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view first_line(std::string_view text) {
  auto lf = text.find('\n');
  if (lf == std::string_view::npos) return text;
  auto line = text.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The second white-space separated word, or empty.
std::string_view second_word(std::string_view line) {
  std::size_t i = 0;
  for (int word = 0; word < 2; ++word) {
    while (i < line.size() && is_space(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (word == 1) return line.substr(start, i - start);
  }
  return {};
}

}  // namespace

std::string form_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return util::to_valid_utf8(bytes);
}

std::optional<Result<std::string>> read_redirect(std::string_view request, std::optional<std::string_view> state) {
  auto target = second_word(first_line(request));
  auto mark = target.find('?');
  if (target.empty() || mark == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> params;
  for (auto query = target.substr(mark + 1);;) {
    auto amp = query.find('&');
    params.push_back(query.substr(0, amp));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  if (state) {
    auto given = std::find_if(params.begin(), params.end(), [](auto p) { return p.starts_with("state="); });
    if (given == params.end() || form_decode(given->substr(6)) != *state) return std::nullopt;
  }
  for (auto param : params) {
    if (param.size() < 5) continue;
    if (param.starts_with("code=")) return Result<std::string>(form_decode(param.substr(5)));
    if (param.starts_with("error=")) {
      return Result<std::string>(make_error("authorization denied: " + util::to_valid_utf8(param)));
    }
  }
  return std::nullopt;
}

}  // namespace pelmor::oauth
