#include "oauth/redirect_answer.h"

#include <string>

namespace pelmor::oauth {
namespace {

constexpr std::string_view kPage =
    "<html><body style=\"font-family:sans-serif;background:#0f0f11;color:#f2f2f4;display:flex;"
    "align-items:center;justify-content:center;height:100vh\"><p>Pelmor is connected \u2014 you can close "
    "this window.</p></body></html>";

const std::string& answer() {
  static const std::string text = "HTTP/1.1 200 OK\r\n"
                                  "Content-Type: text/html; charset=utf-8\r\n"
                                  "Content-Length: " +
                                  std::to_string(kPage.size()) +
                                  "\r\n"
                                  "Connection: close\r\n"
                                  "\r\n" +
                                  std::string(kPage);
  return text;
}

}  // namespace

std::string_view redirect_page() { return kPage; }
std::string_view redirect_answer() { return answer(); }

}  // namespace pelmor::oauth
