// Saves what the X screen shows, native popups and dialogs included (a page's
// screenshot holds only the page), for a person to look at:
//
//   screen_shot <file.png>
#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screen_shot <file.png>\n");
    return 64;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "screen_shot: no X display\n");
    return 64;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_visualtype_t* visual = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual; xcb_depth_next(&depths)) {
    for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen->root_visual) visual = v.data;
    }
  }
  cairo_surface_t* surface =
      cairo_xcb_surface_create(c, screen->root, visual, screen->width_in_pixels, screen->height_in_pixels);
  const bool ok = cairo_surface_write_to_png(surface, argv[1]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  xcb_disconnect(c);
  if (!ok) std::fprintf(stderr, "screen_shot: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
