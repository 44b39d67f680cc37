#pragma once
// The one window "main": a GTK window holding the web view on the embedded page.
namespace pelmor::shell {

struct App;

// Creates the window (visible, focused) and its web view, with the asset scheme,
// the bridge and the navigation rules in place, and starts loading the page. The
// view goes while the window stays hidden and comes back on show (web_view.h).
void create_main_window(App& app);

// The last left-button press on the web view, for window drags.
struct PointerPress {
  int button = 0;
  int x_root = 0, y_root = 0;
  unsigned time = 0;
};
const PointerPress& last_pointer_press();

}  // namespace pelmor::shell
