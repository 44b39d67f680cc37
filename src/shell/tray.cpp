/*
 * Builds the tray menu and its AppIndicator icon, and keeps the "Pause tracking" check mark in
 * step with the paused flag. Each menu item carries a heap MenuClick that routes its clicks to
 * handle_tray_menu_event; the MenuClick is freed when the item's handler is disconnected. The
 * glyph PNGs are written to icon_dir before the indicator is created, because the indicator loads
 * them from that directory by name. The flag's watcher can run on any thread, so it only queues a
 * mark update on the main context. The destructor clears that watcher before releasing the icon
 * and the menu.
 */
#include "shell/tray.h"

#include <libayatana-appindicator/app-indicator.h>

#include <fstream>
#include <memory>

#include "shell/app.h"
#include "shell/assets/embedded.h"
#include "platform/paths.h"
#include "state/app_state.h"

namespace pelmor::shell {
namespace {

// One per connected item; id is whatever string was passed to item(), and every caller here passes
// a literal.
struct MenuClick {
  App* app;
  const char* id;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* click = static_cast<MenuClick*>(data);
  handle_tray_menu_event(*click->app, click->id);
}

GtkWidget* item(App& app, GtkWidget* widget, const char* id) {
  auto* click = new MenuClick{&app, id};
  // The destroy-notify deletes the MenuClick when the handler is disconnected, so each item owns
  // its click data.
  g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate), click,
                        [](gpointer data, GClosure*) { delete static_cast<MenuClick*>(data); }, GConnectFlags(0));
  return widget;
}

// Writes the embedded glyphs as "<dir>/pelmor-tray.png" and "pelmor-tray-light.png".
Result<void> write_glyphs(const std::string& dir) {
  if (auto made = platform::create_dir_all(dir); !made) return made;
  for (auto [key, name] : {std::pair{"/tray.png", "pelmor-tray.png"}, std::pair{"/tray-light.png", "pelmor-tray-light.png"}}) {
    std::optional<std::string> png;
    for (const auto& entry : icon_assets()) {
      // There is no break, so if two entries share the key, the last one wins.
      if (entry.path == key) png = decompress(entry);
    }
    // The first glyph may already be on disk when the second is missing.
    if (!png) return make_error(std::string("tray icon missing: ") + key);
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out << *png;
    // A file that failed to open also ends up here, because writing to it sets the fail state.
    if (!out) return make_error("cannot write the tray icon in " + dir);
  }
  return {};
}

struct MarkSync {
  GtkCheckMenuItem* item;
  const PausedFlag* paused;
};

// Sets the check mark to the flag without it counting as a click.
gboolean sync_mark(gpointer data) {
  auto* sync = static_cast<MarkSync*>(data);
  // Setting a check item's state emits "activate", which would otherwise reach
  // handle_tray_menu_event as a "pause" click.
  g_signal_handlers_block_matched(sync->item, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                  reinterpret_cast<gpointer>(on_activate), nullptr);
  gtk_check_menu_item_set_active(sync->item, sync->paused->load());
  g_signal_handlers_unblock_matched(sync->item, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                    reinterpret_cast<gpointer>(on_activate), nullptr);
  return G_SOURCE_REMOVE;
}

// Any thread may change the flag; the mark is set on the main thread.
void queue_mark_sync(GtkCheckMenuItem* item, const PausedFlag* paused) {
  // The extra reference keeps the item alive until the queued sync runs or is dropped; the
  // destroy-notify releases it.
  g_object_ref(item);
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, sync_mark, new MarkSync{item, paused}, [](gpointer data) {
    auto* sync = static_cast<MarkSync*>(data);
    g_object_unref(sync->item);
    delete sync;
  });
}

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(App& app, const std::string& icon_dir) {
  std::unique_ptr<Tray> tray(new Tray);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item(app, gtk_menu_item_new_with_label("Open Pelmor"), "open"));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  GtkWidget* pause = item(app, gtk_check_menu_item_new_with_label("Pause tracking"), "pause");
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), pause);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item(app, gtk_menu_item_new_with_label("Quit Pelmor"), "quit"));
  gtk_widget_show_all(menu);
  // This takes ownership of the menu's floating reference; the destructor drops it.
  tray->menu_ = GTK_MENU(g_object_ref_sink(menu));
  if (app.state) {
    PausedFlag& paused = app.state->paused;
    auto* mark = GTK_CHECK_MENU_ITEM(pause);
    // The watcher runs under PausedFlag's mutex on whichever thread stores the value, and it holds
    // a raw pointer to the item.
    paused.watch([mark, &paused](bool) { queue_mark_sync(mark, &paused); });
    tray->paused_ = &paused;
    // The mark starts out matching the flag as it is now.
    queue_mark_sync(mark, &paused);
  }

  // On this early return the unique_ptr destroys the tray, and its destructor clears the watcher
  // set above.
  if (auto written = write_glyphs(icon_dir); !written) return written.error();
  // A dark panel wants the light glyph; the desktop's theme is the best hint.
  const char* glyph = app.panel_dark ? "pelmor-tray-light" : "pelmor-tray";
  AppIndicator* indicator = app_indicator_new_with_path("main", glyph, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                        icon_dir.c_str());
  if (!indicator) return make_error("cannot create the tray icon");
  app_indicator_set_title(indicator, "Pelmor");
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  app_indicator_set_menu(indicator, tray->menu_);
  tray->indicator_ = indicator;
  return tray;
}

Tray::~Tray() {
  // This stops new syncs; any already queued still hold their own reference to the item.
  if (paused_) paused_->watch(nullptr);
  if (indicator_) g_object_unref(indicator_);
  if (menu_) g_object_unref(menu_);
}

}  // namespace pelmor::shell
