/*
 * Parses URL text in fixed steps: a character screen over the whole text, then the scheme and a
 * required "//". The authority is split off at the first "/", "?" or "#", and its user-info is
 * stripped before the host and port are checked. Last come the path and query, with the fragment
 * cut off. url_scheme is shared with the opener check, and serialize rebuilds the requested form
 * from the parsed fields.
 */
#include "shell/policy/url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pelmor::shell {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Printable ASCII without space and backslash.
bool plain_text(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f && c != '\\';
  });
}

// Other schemes get 0, so a port-less URL of such a scheme keeps port 0 and serialize writes no
// port for it.
int default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return 0;
}

// Empty labels fail: "a..b", ".a" and "a." are refused. Digits and dots pass, so a dotted IPv4
// address goes through as plain text.
bool valid_host(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.') return false;
  if (host.find("..") != std::string_view::npos) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  });
}

std::optional<int> parse_port(std::string_view text) {
  // Five digits at most keeps from_chars within int. "+80" fails to parse, "80x" leaves text
  // behind, and "0" or "-1" falls outside 1 to 65535.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view text) {
  auto colon = text.find(':');
  // A colon at index 0 means an empty scheme.
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  auto scheme = text.substr(0, colon);
  // A letter first, then letters, digits, "+", "-" or ".", so "1http:" gives nothing.
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return std::nullopt;
  if (!std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) return std::nullopt;
  return lowered(scheme);
}

std::optional<Url> parse_url(std::string_view text) {
  if (!plain_text(text)) return std::nullopt;
  auto scheme = url_scheme(text);
  if (!scheme) return std::nullopt;
  // Lower-casing keeps the length, so scheme->size() is the colon's index and rest starts just
  // after it.
  auto rest = text.substr(scheme->size() + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);

  Url url;
  url.scheme = *scheme;
  auto authority_end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, authority_end);
  auto tail = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    url.has_userinfo = true;
    authority.remove_prefix(at + 1);
  }
  // Bracketed (IPv6) hosts are refused outright.
  if (authority.starts_with('[')) return std::nullopt;
  auto colon = authority.find(':');
  auto host = authority.substr(0, colon);
  if (!valid_host(host)) return std::nullopt;
  url.host = lowered(host);
  if (colon != std::string_view::npos) {
    auto port = parse_port(authority.substr(colon + 1));
    if (!port) return std::nullopt;
    url.port = *port;
  } else {
    url.port = default_port(url.scheme);
  }

  // The fragment is cut before the query split, so "#a?b" never turns into a query.
  auto hash = tail.find('#');
  if (hash != std::string_view::npos) tail = tail.substr(0, hash);
  auto question = tail.find('?');
  url.path = std::string(tail.substr(0, question));
  if (url.path.empty()) url.path = "/";
  if (question != std::string_view::npos) url.query = std::string(tail.substr(question + 1));
  return url;
}

std::string Url::serialize() const {
  std::string out = scheme + "://" + host;
  // The default port is left out: https on 443 prints no port, while on 8443 it prints ":8443".
  if (port != 0 && port != default_port(scheme)) out += ":" + std::to_string(port);
  out += path;
  if (!query.empty()) out += "?" + query;
  return out;
}

}  // namespace pelmor::shell
