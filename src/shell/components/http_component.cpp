// http:fetch {rid, url, method, headers:[[name, value]], body: Base64 or null,
//   maxBytes?} → {status, statusText, url, headers} once the response head
//   arrives; the body then streams as events on "http:body:<rid>": {chunk: Base64}…
//   then {end: true} or {error: text}. The body ends in an error past maxBytes
//   decoded bytes, and past kPageBodyLimit whatever the page asked.
// http:ack {rid, bytes}: the page's reader has taken that much more of the body;
//   no more than the client's window (1 MiB) goes out ahead of it.
// http:cancel {rid} stops the request or its body, also while it waits for acks.
// Every URL and redirect target is checked against the allow-list first.
#include <glib.h>

#include <memory>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/components/components.h"
#include "shell/http/http_client.h"
#include "shell/main_loop.h"

namespace pelmor::shell {
namespace {

// No answer the page asks for is near this (a calendar feed is bound at 20 MiB).
constexpr std::uint64_t kPageBodyLimit = 32 << 20;

std::string base64(const std::string& bytes) {
  char* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out = text;
  g_free(text);
  return out;
}

std::string unbase64(const std::string& text) {
  gsize size = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &size);
  std::string out(reinterpret_cast<char*>(bytes), size);
  g_free(bytes);
  return out;
}

Result<HttpRequest> read_request(const Json& args) {
  constexpr const char* op = "http:fetch";
  HttpRequest request;
  auto url = read_text(args, op, "url");
  if (!url) return url.error();
  request.url = *url;
  if (args.contains("method")) {
    auto method = read_text(args, op, "method");
    if (!method) return method.error();
    request.method = *method;
  }
  if (args.contains("headers")) {
    auto invalid = make_error("invalid args `headers` for command `http:fetch`: expected a list of [name, value]");
    if (!args["headers"].is_array()) return invalid;
    for (const auto& pair : args["headers"]) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) return invalid;
      request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  if (args.contains("body") && !args["body"].is_null()) {
    auto body = read_text(args, op, "body");
    if (!body) return body.error();
    request.body = unbase64(*body);
  }
  if (args.contains("maxBytes")) {
    auto max_bytes = read_id(args, op, "maxBytes");
    if (!max_bytes) return max_bytes.error();
    request.max_bytes = *max_bytes;
  }
  request.caller_takes = true;
  return request;
}

Json head_json(const HttpHead& head) {
  Json headers = Json::array();
  for (const auto& [name, value] : head.headers) headers.push_back({name, value});
  return {{"status", head.status}, {"statusText", head.status_text}, {"url", head.url}, {"headers", headers}};
}

}  // namespace

void register_http(ComponentTable& table, App& app) {
  static const HttpScope scope(config::http_allow_list());
  auto client = std::make_shared<HttpClient>(scope, post_to_main, HttpTimeouts{}, HttpLimits{.body = kPageBodyLimit});
  app.http = client;

  table.add("http:fetch", [&app, client](const Json& args, ComponentReply reply) {
    auto rid = read_id(args, "http:fetch", "rid");
    if (!rid) return reply(rid.error());
    auto request = read_request(args);
    if (!request) return reply(request.error());
    std::string channel = "http:body:" + std::to_string(*rid);
    Bridge* bridge = app.bridge.get();
    // Open from the start until the page was handed its last event (a failed head
    // or the body's end); events arrive on the main thread.
    HttpEvents events;
    events.head = [&app, reply](Result<HttpHead> head) {
      if (!head) --app.open_requests;
      reply(head ? Result<Json>(head_json(*head)) : Result<Json>(head.error()));
    };
    events.chunk = [bridge, channel](std::string chunk) { bridge->emit(channel, {{"chunk", base64(chunk)}}); };
    events.end = [&app, bridge, channel](Result<void> end) {
      bridge->emit(channel, end ? Json{{"end", true}} : Json{{"error", end.error().message}});
      --app.open_requests;
    };
    if (auto started = client->start(*rid, std::move(*request), std::move(events)); !started) {
      return reply(started.error());
    }
    ++app.open_requests;
  });
  table.add("http:ack", [client](const Json& args, ComponentReply reply) {
    auto rid = read_id(args, "http:ack", "rid");
    if (!rid) return reply(rid.error());
    auto bytes = read_id(args, "http:ack", "bytes");
    if (!bytes) return reply(bytes.error());
    client->taken(*rid, *bytes);
    reply(Json(nullptr));
  });
  table.add("http:cancel", [client](const Json& args, ComponentReply reply) {
    auto rid = read_id(args, "http:cancel", "rid");
    if (!rid) return reply(rid.error());
    client->cancel(*rid);
    reply(Json(nullptr));
  });
}

}  // namespace pelmor::shell
