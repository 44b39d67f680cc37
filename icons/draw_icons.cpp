// Build-time tool: draws Pelmor's icons with cairo into a folder.
//
//   draw_icons <application icon PNG> <folder>
//
// The application icon is the interface's own mark (ui/assets/pelmor.png), so
// the window, the desktop entry and the page show one icon: it is scaled into
// <N>x<N>.png for every size in kAppSizes. The tray glyph is the same mark (a
// clock ring with its two hands) as a plain shape: tray.png (44 x 44, black on
// transparent, for light panels) and tray-light.png (the same in white, for dark
// panels).
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kAppSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool write(cairo_surface_t* surface, const std::string& path) {
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "draw_icons: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// The source scaled to size x size; cairo's best filter averages when it shrinks.
bool app_icon(cairo_surface_t* source, const std::string& folder, int size) {
  const double scale = static_cast<double>(size) / cairo_image_surface_get_width(source);
  auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  auto* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_destroy(cr);
  bool ok = write(surface, folder + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png");
  cairo_surface_destroy(surface);
  return ok;
}

// The mark's ring and hands in a unit square, as the interface's icon draws them
// (ring radius 66 and hands 44 and 36 long, of a 241 px tile's 224 px square).
void glyph(cairo_t* cr, double size, double shade) {
  cairo_save(cr);
  cairo_scale(cr, size, size);
  cairo_set_source_rgba(cr, shade, shade, shade, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 0.1);
  cairo_arc(cr, 0.5, 0.5, 0.42, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 0.11);
  cairo_move_to(cr, 0.5, 0.5 - 0.28);
  cairo_line_to(cr, 0.5, 0.5);
  cairo_line_to(cr, 0.5 + 0.19, 0.5 + 0.127);
  cairo_stroke(cr);
  cairo_restore(cr);
}

bool tray_icon(const std::string& folder, const char* name, double shade) {
  auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 44, 44);
  auto* cr = cairo_create(surface);
  cairo_translate(cr, 2, 2);
  glyph(cr, 40, shade);
  cairo_destroy(cr);
  bool ok = write(surface, folder + "/" + name);
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: draw_icons <application icon PNG> <folder>\n");
    return 1;
  }
  cairo_surface_t* source = cairo_image_surface_create_from_png(argv[1]);
  if (cairo_surface_status(source) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_width(source) != cairo_image_surface_get_height(source)) {
    std::fprintf(stderr, "draw_icons: %s is not a square PNG\n", argv[1]);
    cairo_surface_destroy(source);
    return 1;
  }
  const std::string folder = argv[2];
  bool ok = true;
  for (int size : kAppSizes) ok = ok && app_icon(source, folder, size);
  cairo_surface_destroy(source);
  ok = ok && tray_icon(folder, "tray.png", 0.0) && tray_icon(folder, "tray-light.png", 1.0);
  return ok ? 0 : 1;
}
