#include "shell/main_window.h"

#include <memory>
#include <string>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/assets/embedded.h"
#include "shell/web_view.h"

namespace pelmor::shell {
namespace {

GdkPixbuf* decode_png(const std::string& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) g_object_ref(pixbuf);
  }
  g_object_unref(loader);
  return pixbuf;
}

// Every drawn size of the application icon, for the window manager to pick from.
void set_window_icons(GtkWindow* window) {
  GList* icons = nullptr;
  for (const auto& entry : icon_assets()) {
    if (!entry.path.ends_with(".png") || entry.path.starts_with("/tray")) continue;
    auto png = decompress(entry);
    if (GdkPixbuf* pixbuf = png ? decode_png(*png) : nullptr) icons = g_list_append(icons, pixbuf);
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

// The X server fills a newly mapped window with its background before GTK's first
// draw; without one set it shows whatever lies beneath (black on a bare screen).
void on_realize(GtkWidget* window, gpointer) {
  GdkRGBA paper;
  if (!gdk_rgba_parse(&paper, std::string(kPagePaper).c_str())) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(gtk_widget_get_window(window), &paper);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// The page's background behind the web view, from the window's first frame: the
// theme's window colour is not the page's.
void paint_page_paper(GtkWidget* window) {
  GtkCssProvider* css = gtk_css_provider_new();
  std::string rule = "window { background-color: " + std::string(kPagePaper) + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), nullptr);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  handle_window_event(*static_cast<App*>(data), WindowEvent::CloseRequested);
  return TRUE;  // the close is vetoed; the window is only hidden
}

}  // namespace

void create_main_window(App& app, bool shown) {
  const auto& cfg = config::kMainWindow;
  GtkWidget* window = gtk_application_window_new(app.gtk);
  app.window = GTK_WINDOW(window);
  gtk_window_set_title(app.window, std::string(cfg.title).c_str());
  gtk_window_set_default_size(app.window, cfg.width, cfg.height);
  GdkGeometry min{};
  min.min_width = cfg.min_width;
  min.min_height = cfg.min_height;
  gtk_window_set_geometry_hints(app.window, nullptr, &min, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(app.window, cfg.resizable);
  gtk_window_set_decorated(app.window, cfg.decorated);
  set_window_icons(app.window);
  paint_page_paper(window);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &app);

  app.view_keeper = std::make_unique<WebViewKeeper>(app);
  if (!shown) return;
  gtk_widget_show_all(window);
  gtk_window_present(app.window);
}

void keep_window_placement(App& app) {
  if (!app.window || !gtk_widget_get_visible(GTK_WIDGET(app.window))) return;
  WindowPlacement placement;
  placement.maximized = gtk_window_is_maximized(app.window);
  gtk_window_get_position(app.window, &placement.x, &placement.y);
  gtk_window_get_size(app.window, &placement.width, &placement.height);
  app.placement = placement;
}

void restore_window_placement(App& app) {
  if (!app.window || !app.placement || gtk_widget_get_visible(GTK_WIDGET(app.window))) return;
  const WindowPlacement& placement = *app.placement;
  gtk_window_move(app.window, placement.x, placement.y);
  gtk_window_resize(app.window, placement.width, placement.height);
  if (placement.maximized) gtk_window_maximize(app.window);
}

}  // namespace pelmor::shell
