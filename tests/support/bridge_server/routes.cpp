/*
 * Decides what each HTTP request to the bridge does. handle refuses an Origin that is neither
 * loopback nor listed on the command line, then a missing or wrong token, except on OPTIONS. It
 * answers preflights itself and passes the two POST routes to their handlers. The response that
 * results echoes the request's Origin in CORS headers. invoke hands the named command to the
 * dispatcher under a mutex and blocks on a future until the command's callback fills it. Error
 * replies are JSON objects with an "err" text.
 */
#include "bridge_server/routes.h"

#include <algorithm>
#include <future>

#include "commands/message_text.h"

namespace pelmor::bridge {
namespace {

using commands::Json;

// An indent of -1 gives compact JSON on one line.
HttpResponse json_response(int status, const Json& body) {
  // Replace rather than throw on bad UTF-8: every reply must settle.
  return HttpResponse{status,
                      {{"Content-Type", "application/json"}},
                      body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

HttpResponse err_response(int status, std::string text) {
  return json_response(status, Json{{"err", std::move(text)}});
}

// The request body as a JSON object, or the reason it is not one.
Result<Json> read_object(const HttpRequest& request) {
  // A failure from parse_message is passed on with its own message. A discarded value is also
  // treated as text that did not parse.
  auto parsed = commands::parse_message(request.body);
  if (!parsed) return parsed;
  Json body = std::move(*parsed);
  if (body.is_discarded()) return make_error("the body is not JSON");
  if (!body.is_object()) return make_error("the body is not a JSON object");
  return body;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_loopback_origin(std::string_view origin) {
  for (std::string_view host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    if (!origin.starts_with(host)) continue;
    std::string_view rest = origin.substr(host.size());
    if (rest.empty() || (rest.front() == ':' && all_digits(rest.substr(1)))) return true;
  }
  return false;
}

bool Routes::origin_allowed(std::string_view origin) const {
  // Extra origins must match byte for byte, scheme and port included.
  return is_loopback_origin(origin) ||
         std::find(extra_origins_.begin(), extra_origins_.end(), origin) != extra_origins_.end();
}

// Compared in time that does not depend on where the texts differ.
bool Routes::token_matches(const HttpRequest& request) const {
  auto given = request.header(kTokenHeader);
  // The early return reveals only a length mismatch. The loop ORs together every byte difference
  // and reads the whole token before deciding.
  if (!given || given->size() != token_.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < token_.size(); ++i) differ |= static_cast<unsigned char>((*given)[i] ^ token_[i]);
  return differ == 0;
}

HttpResponse Routes::handle(const HttpRequest& request) {
  auto origin = request.header("origin");
  // Origin is checked before the token, so a foreign page is refused even with the right token.
  // Both refusals return before the CORS headers are added below, so they carry no
  // Access-Control-Allow-Origin.
  if (origin && !origin_allowed(*origin)) return err_response(403, "origin not allowed");
  if (request.method != "OPTIONS" && !token_matches(request)) return err_response(403, "missing or wrong token");

  HttpResponse response;
  // A preflight runs no command, which is why it skips the token. A Max-Age of 600 seconds lets a
  // browser reuse this answer for ten minutes.
  if (request.method == "OPTIONS") {
    response.status = 204;
    response.headers["Access-Control-Allow-Methods"] = "POST, OPTIONS";
    response.headers["Access-Control-Allow-Headers"] = "Content-Type, X-Bridge-Token";
    response.headers["Access-Control-Max-Age"] = "600";
    // The comparison holds only when the header is present and equals "true" exactly.
    if (request.header("access-control-request-private-network") == "true") {
      response.headers["Access-Control-Allow-Private-Network"] = "true";
    }
  } else if (request.method != "POST") {
    response = err_response(405, "only POST is served");
  } else if (request.target == "/invoke") {
    response = invoke(request);
  } else if (request.target == "/test/register-save-path") {
    response = register_save_path(request);
  } else {
    response = err_response(404, "no such route");
  }
  // A request without an Origin header gets no CORS headers.
  if (origin) {
    response.headers["Access-Control-Allow-Origin"] = std::string(*origin);
    response.headers["Vary"] = "Origin";
  }
  return response;
}

HttpResponse Routes::invoke(const HttpRequest& request) {
  auto body = read_object(request);
  if (!body) return err_response(400, body.error().message);
  auto cmd = body->find("cmd");
  if (cmd == body->end() || !cmd->is_string()) return err_response(400, "\"cmd\" must be a string");
  auto args_it = body->find("args");
  // A missing "args" becomes an empty object. Any other value, even one that is not an object, is
  // passed on as it is.
  commands::Args args{args_it == body->end() ? Json::object() : *args_it};
  const std::string name = cmd->get<std::string>();

  // The reply may come at once or later (an asynchronous command); wait for it
  // without holding the dispatcher, so other connections go on being served.
  auto promise = std::make_shared<std::promise<Result<commands::Value>>>();
  auto reply = promise->get_future();
  {
    std::lock_guard lock(invoke_mutex_);
    // The promise sits behind a shared pointer, so the lambda stays copyable. The promise also
    // lives as long as the dispatcher keeps the callback, whether it is called during dispatch or
    // later.
    dispatcher_.dispatch(name, args, [promise](Result<commands::Value> r) { promise->set_value(std::move(r)); });
  }
  // get() waits after the lock is released, so other connections can dispatch meanwhile. The
  // command's own success or error travels inside a 200 reply via envelope.
  return HttpResponse{200, {{"Content-Type", "application/json"}}, commands::envelope(reply.get())};
}

HttpResponse Routes::register_save_path(const HttpRequest& request) {
  auto body = read_object(request);
  if (!body) return err_response(400, body.error().message);
  auto path = body->find("path");
  if (path == body->end() || !path->is_string()) return err_response(400, "\"path\" must be a string");
  // The path is added with no further checks, and the reply is {"ok": null}.
  save_paths_.add(path->get<std::string>());
  return json_response(200, Json{{"ok", nullptr}});
}

}  // namespace pelmor::bridge
