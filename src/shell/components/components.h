#pragma once
// Registration of each shell component's operations into the bridge's table.
#include "shell/components/component_table.h"

namespace pelmor::shell {

struct App;

void register_clipboard(ComponentTable& table, App& app);
void register_save_dialog(ComponentTable& table, App& app);
void register_opener(ComponentTable& table, App& app);
void register_http(ComponentTable& table, App& app);
void register_window_ops(ComponentTable& table, App& app);
void register_process(ComponentTable& table, App& app);
void register_app_info(ComponentTable& table, App& app);
void register_updater(ComponentTable& table, App& app);

// Once this version runs as the primary instance: the versions it replaced go.
void remove_replaced_versions();

inline void register_components(ComponentTable& table, App& app) {
  register_clipboard(table, app);
  register_save_dialog(table, app);
  register_opener(table, app);
  register_http(table, app);
  register_window_ops(table, app);
  register_process(table, app);
  register_app_info(table, app);
  register_updater(table, app);
}

}  // namespace pelmor::shell
