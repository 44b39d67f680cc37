// updater:check {} → null (no newer release) or
//   {version, currentVersion, date, body} of the release found;
// updater:download_and_install {rid} → null once the release of the last check
//   is verified and installed; meanwhile events on "updater:progress:<rid>":
//   {event: "Started", data: {contentLength: n | null}},
//   {event: "Progress", data: {chunkLength: n}}…, {event: "Finished"}.
// updater:state {} → {enabled, last: "none" | "upToDate" | "error", ready:
//   version or null}: kept here for a page that is let go and made again.
// The page names no URL: only the manifest at the build-time endpoint does.
#include <string>

#include "config/app_config.h"
#include "platform/install_layout.h"
#include "platform/linux/paths.h"
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/components/components.h"
#include "shell/main_loop.h"
#include "updater/install.h"
#include "updater/updater.h"

namespace pelmor::shell {
namespace {

updater::UpdaterConfig build_config() {
  updater::UpdaterConfig config;
  config.endpoint = std::string(config::update_endpoint());
  config.pubkey = std::string(config::update_pubkey());
  config.running_version = std::string(config::version());
  if (auto exe = platform::linux_impl::running_executable()) config.layout = platform::install_layout_of(*exe);
  return config;
}

Json event_json(const updater::DownloadEvent& e) {
  using Kind = updater::DownloadEvent::Kind;
  switch (e.kind) {
    case Kind::Started:
      return {{"event", "Started"},
              {"data", {{"contentLength", e.content_length ? Json(*e.content_length) : Json(nullptr)}}}};
    case Kind::Progress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", e.chunk_length}}}};
    case Kind::Finished:
      return {{"event", "Finished"}};
  }
  return nullptr;
}

Json state_json(const updater::UpdaterState& state) {
  using Last = updater::UpdaterState::Last;
  const char* last = state.last == Last::UpToDate ? "upToDate" : state.last == Last::Failed ? "error" : "none";
  return {{"enabled", state.enabled}, {"last", last}, {"ready", state.ready ? Json(*state.ready) : Json(nullptr)}};
}

}  // namespace

void register_updater(ComponentTable& table, App& app) {
  // Lives as long as the process: its workers answer through the main loop.
  static auto& component = *new updater::Updater(build_config(), post_to_main);

  table.add("updater:check", [](const Json&, ComponentReply reply) {
    component.check([reply](Result<std::optional<updater::Release>> found) {
      if (!found) return reply(found.error());
      if (!*found) return reply(Json(nullptr));
      const auto& r = **found;
      reply(Json{{"version", r.version}, {"currentVersion", r.current_version}, {"date", r.pub_date}, {"body", r.notes}});
    });
  });
  table.add("updater:state", [](const Json&, ComponentReply reply) { reply(state_json(component.state())); });
  table.add("updater:download_and_install", [&app](const Json& args, ComponentReply reply) {
    auto rid = read_id(args, "updater:download_and_install", "rid");
    if (!rid) return reply(rid.error());
    std::string channel = "updater:progress:" + std::to_string(*rid);
    Bridge* bridge = app.bridge.get();
    component.download_and_install(
        [bridge, channel](updater::DownloadEvent e) { bridge->emit(channel, event_json(e)); },
        [reply](Result<void> done) { reply(done ? Result<Json>(Json(nullptr)) : Result<Json>(done.error())); });
  });
}

void remove_replaced_versions() {
  auto exe = platform::linux_impl::running_executable();
  if (!exe) return;
  if (auto layout = platform::install_layout_of(*exe)) updater::remove_old_versions(*layout);
}

}  // namespace pelmor::shell
