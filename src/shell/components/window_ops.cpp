// window:set_size {width, height}, window:set_min_size {width, height} or
// {size: null}, window:set_resizable {resizable}, window:center,
// window:start_dragging, window:toggle_maximize. Sizes are logical pixels.
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/components/components.h"
#include "shell/main_window.h"

namespace pelmor::shell {
namespace {

// A size in whole logical pixels, rounded from the page's numbers by read_size.
struct Size {
  int width, height;
};

// Sizes within 1 … 100000 logical pixels.
Result<Size> read_size(const Json& args, std::string_view op) {
  auto width = read_number(args, op, "width");
  if (!width) return width.error();
  auto height = read_number(args, op, "height");
  if (!height) return height.error();
  for (auto [name, value] : {std::pair{"width", *width}, std::pair{"height", *height}}) {
    // Written as a negated range test so NaN, for which every comparison is false, is refused too.
    if (!(value >= 1 && value <= 100000)) {
      return make_error("invalid args `" + std::string(name) + "` for command `" + std::string(op) +
                        "`: size out of range");
    }
  }
  // Adding 0.5 rounds the accepted values: 799.6 becomes 800; 0.6 was already refused as below 1.
  return Size{static_cast<int>(*width + 0.5), static_cast<int>(*height + 0.5)};
}

// GTK 3 will not resize a window that is not resizable, so "not resizable" is
// kept here as geometry hints that pin the size (min = max = the size last
// asked for), and "resizable" as the minimum alone. requested is the size last
// asked for: GTK applies a resize asynchronously, and centring right after it
// must use the new size.
struct Constraints {
  std::optional<Size> min;
  bool resizable = true;
  Size requested{0, 0};
};
// Shared by every window handler; starts from the configured minimum and resizability, with
// requested at {0, 0} meaning no size was asked for yet.
Constraints g_constraints{Size{config::kMainWindow.min_width, config::kMainWindow.min_height},
                          config::kMainWindow.resizable, Size{0, 0}};

void apply_constraints(GtkWindow* window) {
  const auto& c = g_constraints;
  // Each call replaces the previous hints, so they always reflect the whole of g_constraints.
  GdkGeometry hints{};
  int flags = 0;
  if (!c.resizable) {
    Size pinned = c.requested;
    // A width of 0 means no set_size yet, so the window is pinned at its current size.
    if (pinned.width == 0) gtk_window_get_size(window, &pinned.width, &pinned.height);
    hints.min_width = hints.max_width = pinned.width;
    hints.min_height = hints.max_height = pinned.height;
    flags = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
  } else if (c.min) {
    hints.min_width = c.min->width;
    hints.min_height = c.min->height;
    flags = GDK_HINT_MIN_SIZE;
  }
  // With no flags the hints are cleared: resizable with no minimum.
  gtk_window_set_geometry_hints(window, nullptr, flags ? &hints : nullptr, GdkWindowHints(flags));
}

void center(GtkWindow* window) {
  // The requested size is used because a resize just asked for may not have been applied yet.
  int width = g_constraints.requested.width, height = g_constraints.requested.height;
  if (width == 0) gtk_window_get_size(window, &width, &height);
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // The window's monitor once it is realized, else the primary one, else the first; with none the
  // window stays put and the call still succeeds.
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                   : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // Work area 1920x1080 at (0, 0) and an 800x600 window give (560, 240); a window larger than the
  // area gets offset 0, so its top-left corner stays on the work area.
  gtk_window_move(window, area.x + std::max(0, (area.width - width) / 2), area.y + std::max(0, (area.height - height) / 2));
}

using WindowAction = std::function<Result<void>(GtkWindow*, const Json&)>;

ComponentHandler on_window(App& app, WindowAction action) {
  return [&app, action](const Json& args, ComponentReply reply) {
    // Every window operation fails with "window not found" while there is no window.
    if (!app.window) return reply(make_error("window not found"));
    auto done = action(app.window, args);
    reply(done ? Result<Json>(Json(nullptr)) : Result<Json>(done.error()));
  };
}

}  // namespace

void register_window_ops(ComponentTable& table, App& app) {
  table.add("window:set_size", on_window(app, [](GtkWindow* window, const Json& args) -> Result<void> {
    auto size = read_size(args, "window:set_size");
    if (!size) return size.error();
    // Stored before applying constraints, so a pinned window is pinned at the new size and its max
    // hints do not hold the resize back.
    g_constraints.requested = *size;
    apply_constraints(window);
    gtk_window_resize(window, size->width, size->height);
    return {};
  }));
  table.add("window:set_min_size", on_window(app, [](GtkWindow* window, const Json& args) -> Result<void> {
    // Only an explicit null size clears the minimum; anything else must carry width and height at
    // the top level.
    if (args.contains("size") && args["size"].is_null()) {
      g_constraints.min.reset();
    } else {
      auto size = read_size(args, "window:set_min_size");
      if (!size) return size.error();
      g_constraints.min = *size;
    }
    apply_constraints(window);
    return {};
  }));
  table.add("window:set_resizable", on_window(app, [](GtkWindow* window, const Json& args) -> Result<void> {
    auto resizable = read_bool(args, "window:set_resizable", "resizable");
    if (!resizable) return resizable.error();
    // Turning resizable back on drops the max hints and leaves only the minimum.
    g_constraints.resizable = *resizable;
    apply_constraints(window);
    return {};
  }));
  table.add("window:center", on_window(app, [](GtkWindow* window, const Json&) -> Result<void> {
    center(window);
    return {};
  }));
  table.add("window:start_dragging", on_window(app, [](GtkWindow* window, const Json&) -> Result<void> {
    const auto& press = last_pointer_press();
    // Button 0 means no pointer press has been recorded.
    if (press.button == 0) return make_error("no pointer press to drag from");
    // The drag starts from the recorded press's button, root coordinates and timestamp.
    gtk_window_begin_move_drag(window, press.button, press.x_root, press.y_root, press.time);
    return {};
  }));
  table.add("window:toggle_maximize", on_window(app, [](GtkWindow* window, const Json&) -> Result<void> {
    // The current state picks the direction, so two calls return the window to where it was.
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
    return {};
  }));
}

}  // namespace pelmor::shell
