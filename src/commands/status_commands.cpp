/*
 * Four commands over the shared app state and screen access: tracking_status gathers the pause
 * flag, last sample time and title flag with the platform name into one record written as JSON;
 * set_paused sets the pause flag; the other two report screen permission.
 */
#include "commands/status_commands.h"

#include "platform/platform_name.h"
#include "platform/screen_access.h"
#include "records/json_writer.h"
#include "state/app_state.h"

namespace pelmor::commands {
namespace {

Result<Value> tracking_status(Call& call) {
  const AppState& state = call.state();
  records::TrackingStatus status;
  // Each atomic is loaded separately, so a change landing between two loads can appear in one
  // field and not in another.
  status.paused = state.paused.load();
  status.last_sample_ts = state.last_sample_ts.load();
  status.titles_ok = state.titles_ok.load();
  status.platform = std::string(platform::kPlatformName);
  return records::to_json(status);
}

Result<Value> set_paused(Call& call) {
  auto paused = call.arg<bool>("paused");
  if (!paused) return paused.error();
  call.state().paused.store(*paused);
  return Value();
}

Result<Value> screen_permission(Call& call) {
  return Value(call.screen_access().preflight() ? "granted" : "denied");
}

Result<Value> request_screen_permission(Call& call) {
  return Value(call.screen_access().request());
}

}  // namespace

void register_status_commands(CommandTable& table) {
  table.add("tracking_status", tracking_status);
  table.add("set_paused", set_paused);
  table.add("screen_permission", screen_permission);
  table.add("request_screen_permission", request_screen_permission);
}

}  // namespace pelmor::commands
