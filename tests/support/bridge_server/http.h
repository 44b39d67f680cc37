#pragma once
// The small part of HTTP/1.1 that bridge-server speaks: one request parsed from
// the bytes read so far, one response written with a Content-Length body. No
// chunked bodies, no pipelining beyond keep-alive, no TLS.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pelmor::bridge {

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;                         // "HTTP/1.1"
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  // The header's value, or nothing.
  std::optional<std::string_view> header(std::string_view lower_name) const;
  // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 the reverse.
  bool keep_alive() const;
};

struct HttpResponse {
  int status = 200;
  std::map<std::string, std::string> headers;
  std::string body;
};

// More bytes are needed before the request is whole.
struct NeedMore {};
// The bytes are not a request this server accepts; status is the answer to send
// (400, 413, 501) before closing the connection.
struct BadRequest {
  int status;
  std::string reason;
};
struct Parsed {
  HttpRequest request;
  std::size_t consumed;  // bytes of the buffer that belong to this request
};
using ParseOutcome = std::variant<NeedMore, BadRequest, Parsed>;

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;  // invoice PDFs as Base64

// Parses the first request at the start of buffer.
ParseOutcome parse_request(std::string_view buffer);

// The response as bytes, with Content-Length and the given Connection header.
std::string format_response(const HttpResponse& response, bool keep_alive);

}  // namespace pelmor::bridge
