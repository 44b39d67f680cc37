#include "shell/display_loss.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "shell/app.h"

namespace pelmor::shell {
namespace {

// Xlib's handler takes no data of its own.
App* g_app = nullptr;
XIOErrorHandler g_gdk_handler = nullptr;

// GDK's handler never returns: it ends the process, as it did before.
int on_io_error(Display* display) {
  // Bounded: a write stuck on a locked file does not keep the process alive.
  if (g_app && g_app->hooks.stop_sampler) g_app->hooks.stop_sampler();
  return g_gdk_handler ? g_gdk_handler(display) : 0;
}

}  // namespace

void store_before_display_loss(App& app) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  g_app = &app;
  g_gdk_handler = XSetIOErrorHandler(on_io_error);
}

}  // namespace pelmor::shell
