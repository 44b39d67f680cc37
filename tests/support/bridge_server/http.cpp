/*
 * Turns the bytes read from a connection into one HttpRequest, and turns an HttpResponse back into
 * bytes. parse_request finds the blank line that ends the head, splits the request line and the
 * header lines, and stores header names lower-cased so HttpRequest::header can find them.
 * Content-Length then decides whether the whole body has arrived. The caller gets NeedMore until
 * it has, a BadRequest status when a limit or the syntax is broken, or the request with the byte
 * count to drop before parsing the next one.
 */
#include "bridge_server/http.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pelmor::bridge {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Strips only spaces and tabs, the whitespace allowed around a header value: "  text/plain \t"
// becomes "text/plain".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Any status not listed, such as 201 or 500, gets "Internal Server Error" as its phrase, but the
// number sent is still the one given.
const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return "Internal Server Error";
  }
}

// "METHOD SP target SP HTTP/x.y"
bool parse_request_line(std::string_view line, HttpRequest& req) {
  // Splits at the first two spaces, so the version is everything after the second: "GET /a b
  // HTTP/1.1" yields the version "b HTTP/1.1" and is refused.
  auto sp1 = line.find(' ');
  if (sp1 == std::string_view::npos) return false;
  auto sp2 = line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return false;
  req.method = line.substr(0, sp1);
  req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  req.version = line.substr(sp2 + 1);
  return !req.method.empty() && !req.target.empty() &&
         (req.version == "HTTP/1.1" || req.version == "HTTP/1.0");
}

}  // namespace

std::optional<std::string_view> HttpRequest::header(std::string_view lower_name) const {
  auto it = headers.find(std::string(lower_name));
  if (it == headers.end()) return std::nullopt;
  return std::string_view(it->second);
}

bool HttpRequest::keep_alive() const {
  auto conn = header("connection");
  std::string value = conn ? lower(*conn) : std::string();
  // The whole lower-cased value is compared, so a list such as "keep-alive, upgrade" matches
  // neither "keep-alive" nor "close".
  if (version == "HTTP/1.0") return value == "keep-alive";
  return value != "close";
}

ParseOutcome parse_request(std::string_view buffer) {
  auto end = buffer.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // The blank line has not arrived, but the head is already past the limit and can never become
    // valid, so it is refused instead of waiting for more.
    if (buffer.size() > kMaxHeaderBytes) return BadRequest{431, "headers too large"};
    return NeedMore{};
  }
  if (end > kMaxHeaderBytes) return BadRequest{431, "headers too large"};

  Parsed parsed{};
  HttpRequest& req = parsed.request;
  std::string_view head = buffer.substr(0, end);
  auto line_end = head.find("\r\n");
  // line_end is npos when the head is only the request line; substr then takes the whole head, and
  // the loop below never runs.
  if (!parse_request_line(head.substr(0, line_end), req)) {
    return BadRequest{400, "malformed request line"};
  }
  // For "GET / HTTP/1.1\r\nHost: x\r\n\r\n", end is 23 and the loop sees "Host: x" once, storing
  // host = "x". No Content-Length means a length of 0, so consumed becomes 27.
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 2);
    line_end = head.find("\r\n");
    std::string_view line = head.substr(0, line_end);
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return BadRequest{400, "malformed header"};
    // When a header name repeats, only its last value is kept.
    req.headers[lower(line.substr(0, colon))] = std::string(trim(line.substr(colon + 1)));
  }

  // Any Transfer-Encoding header, whatever its value, is refused, because only a Content-Length
  // body is read.
  if (req.header("transfer-encoding")) return BadRequest{501, "chunked bodies are not supported"};
  std::size_t length = 0;
  if (auto cl = req.header("content-length")) {
    // The value must be plain decimal digits. An empty value, a sign, trailing text or a number
    // too large for size_t all give 400.
    auto [ptr, ec] = std::from_chars(cl->data(), cl->data() + cl->size(), length);
    if (ec != std::errc() || ptr != cl->data() + cl->size()) {
      return BadRequest{400, "malformed Content-Length"};
    }
    if (length > kMaxBodyBytes) return BadRequest{413, "body too large"};
  }
  const std::size_t body_start = end + 4;
  // body_start never exceeds the buffer size, because the terminator was found inside the buffer,
  // so this subtraction cannot wrap.
  if (buffer.size() - body_start < length) return NeedMore{};
  req.body = buffer.substr(body_start, length);
  parsed.consumed = body_start + length;
  return parsed;
}

std::string format_response(const HttpResponse& response, bool keep_alive) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                    reason_phrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  // Content-Length is always computed from the body and written after the handler's own headers.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  out += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  out += "\r\n";
  out += response.body;
  return out;
}

}  // namespace pelmor::bridge
