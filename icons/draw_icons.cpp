// Build-time tool: draws Pelmor's icons with cairo into a folder.
//
//   draw_icons <folder>
//
// Writes 32x32.png, 128x128.png, 256x256.png (the application icon: a light
// clock-and-tick glyph on a vermilion rounded square), tray.png (44 x 44, black
// glyph on transparent, for light panels) and tray-light.png (the same in white,
// for dark panels).
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The glyph: a clock ring whose hands form a tick, in a unit square.
void glyph(cairo_t* cr, double size, double r, double g, double b) {
  cairo_save(cr);
  cairo_scale(cr, size, size);
  cairo_set_source_rgba(cr, r, g, b, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 0.09);
  cairo_arc(cr, 0.5, 0.5, 0.38, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 0.1);
  cairo_move_to(cr, 0.33, 0.52);
  cairo_line_to(cr, 0.46, 0.65);
  cairo_line_to(cr, 0.69, 0.35);
  cairo_stroke(cr);
  cairo_restore(cr);
}

bool write(cairo_surface_t* surface, const std::string& path) {
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "draw_icons: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool app_icon(const std::string& folder, int size) {
  auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  auto* cr = cairo_create(surface);
  double s = size, radius = s * 0.22;
  cairo_new_sub_path(cr);
  cairo_arc(cr, s - radius, radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, s - radius, s - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, radius, s - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.91, 0.30, 0.20);
  cairo_fill(cr);
  cairo_translate(cr, s * 0.12, s * 0.12);
  glyph(cr, s * 0.76, 1, 0.97, 0.93);
  cairo_destroy(cr);
  bool ok = write(surface, folder + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png");
  cairo_surface_destroy(surface);
  return ok;
}

bool tray_icon(const std::string& folder, const char* name, double shade) {
  auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 44, 44);
  auto* cr = cairo_create(surface);
  cairo_translate(cr, 2, 2);
  glyph(cr, 40, shade, shade, shade);
  cairo_destroy(cr);
  bool ok = write(surface, folder + "/" + name);
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_icons <folder>\n");
    return 1;
  }
  std::string folder = argv[1];
  bool ok = app_icon(folder, 32) && app_icon(folder, 128) && app_icon(folder, 256) &&
            tray_icon(folder, "tray.png", 0.0) && tray_icon(folder, "tray-light.png", 1.0);
  return ok ? 0 : 1;
}
