#include "shell/main_window.h"

#include <memory>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/assets/embedded.h"
#include "shell/web_view.h"

namespace pelmor::shell {
namespace {

GdkPixbuf* window_icon() {
  for (const auto& entry : icon_assets()) {
    if (entry.path != "/32x32.png") continue;
    auto png = decompress(entry);
    if (!png) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
      if (pixbuf) g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
  }
  return nullptr;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  handle_window_event(*static_cast<App*>(data), WindowEvent::CloseRequested);
  return TRUE;  // the close is vetoed; the window is only hidden
}

}  // namespace

void create_main_window(App& app) {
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
  if (GdkPixbuf* icon = window_icon()) {
    gtk_window_set_icon(app.window, icon);
    g_object_unref(icon);
  }
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &app);

  app.view_keeper = std::make_unique<WebViewKeeper>(app);
  gtk_widget_show_all(window);
  gtk_window_present(app.window);
}

}  // namespace pelmor::shell
