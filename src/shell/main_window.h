#pragma once
// The one window "main": a GTK window holding the web view on the embedded page.
#include <string_view>

namespace pelmor::shell {

struct App;

// The page's background (its --color-paper). The window and the web view paint it
// until the page paints itself, so that no frame shows anything else.
inline constexpr std::string_view kPagePaper = "#0f0f11";

// Where the window was on screen when it was hidden. A window manager may place a
// window that maps again anew, so showing it puts it back.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
};

// Creates the window and its web view, with the asset scheme, the bridge and the
// navigation rules in place, and starts loading the page; shows the window and
// focuses it unless told not to (show_main_window does later). The view goes
// while the window stays hidden and comes back on show (web_view.h).
void create_main_window(App& app, bool shown = true);

// Before the window hides: remember its placement.
void keep_window_placement(App& app);
// Before the window shows again: put it back where it was.
void restore_window_placement(App& app);

// The last left-button press on the web view, for window drags.
struct PointerPress {
  int button = 0;
  int x_root = 0, y_root = 0;
  unsigned time = 0;
};
const PointerPress& last_pointer_press();

}  // namespace pelmor::shell
