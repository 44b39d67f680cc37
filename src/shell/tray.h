#pragma once
// The tray icon "main" (Ayatana AppIndicator) with its menu: "Open Pelmor",
// separator, check item "Pause tracking", separator, "Quit Pelmor". Clicks go to
// handle_tray_menu_event; the check mark follows the paused flag, whoever
// changes it.
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "util/result.h"

namespace pelmor {
class PausedFlag;
}

namespace pelmor::shell {

struct App;

class Tray {
 public:
  // Builds the menu and the icon; icon_dir is where the glyphs are written for
  // the indicator host.
  static Result<std::unique_ptr<Tray>> create(App& app, const std::string& icon_dir);
  ~Tray();

  GtkMenu* menu() const { return menu_; }

 private:
  Tray() = default;
  GtkMenu* menu_ = nullptr;
  void* indicator_ = nullptr;  // AppIndicator*
  PausedFlag* paused_ = nullptr;  // watched while the tray lives
};

}  // namespace pelmor::shell
