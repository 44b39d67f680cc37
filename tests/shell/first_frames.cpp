// Watches what the window titled "Pelmor" shows from the moment it is on screen:
//
//   first_frames <seconds>
//
// Waits (up to a minute) until such a window is viewable on $DISPLAY, then grabs
// its content over and over for <seconds> and sorts each grab: mostly white,
// mostly black (a window that paints neither the page nor its background), or
// anything else. Prints how long each kind was on screen, and exits 1 when white
// or black showed for longer than a glimpse, 2 when no window showed.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Longer than this, a flash is seen; shorter, it is the one frame between a
// window's map and its first draw.
constexpr auto kGlimpse = std::chrono::milliseconds(100);
constexpr double kMostly = 0.5;

std::string property_text(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  auto reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                      nullptr);
  if (!reply) return {};
  std::string text(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  std::free(reply);
  return text;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
  auto reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return shown;
}

// The viewable window named "Pelmor" under w (a window manager puts it in a frame).
std::optional<xcb_window_t> find_window(xcb_connection_t* c, xcb_window_t w, xcb_atom_t net_name, int depth) {
  if (depth > 0 && viewable(c, w) &&
      (property_text(c, w, net_name) == "Pelmor" || property_text(c, w, XCB_ATOM_WM_NAME) == "Pelmor")) {
    return w;
  }
  if (depth == 3) return std::nullopt;
  auto tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
  if (!tree) return std::nullopt;
  std::optional<xcb_window_t> found;
  xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    found = find_window(c, children[i], net_name, depth + 1);
  }
  std::free(tree);
  return found;
}

enum class Look { White, Black, Other, Gone };
constexpr const char* kNames[] = {"white", "black", "the page or its background", "not on screen"};

// A 24-bit TrueColor grab: four bytes per pixel, blue first.
Look grab(xcb_connection_t* c, xcb_window_t w) {
  auto geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  if (!geometry) return Look::Gone;
  const int width = geometry->width, height = geometry->height;
  std::free(geometry);
  auto image = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
  if (!image) return Look::Gone;
  const uint8_t* data = xcb_get_image_data(image);
  const int pixels = xcb_get_image_data_length(image) / 4;
  long white = 0, black = 0;
  for (int i = 0; i < pixels; ++i) {
    const uint8_t b = data[i * 4], g = data[i * 4 + 1], r = data[i * 4 + 2];
    if (r >= 235 && g >= 235 && b >= 235) ++white;
    if (r <= 6 && g <= 6 && b <= 6) ++black;
  }
  std::free(image);
  if (pixels == 0) return Look::Gone;
  if (white > pixels * kMostly) return Look::White;
  if (black > pixels * kMostly) return Look::Black;
  return Look::Other;
}

long long ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: first_frames <seconds>\n");
    return 64;
  }
  const auto watch = std::chrono::seconds(std::atoi(argv[1]));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "first_frames: no X display\n");
    return 64;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t net_name = atom(c, "_NET_WM_NAME");

  std::optional<xcb_window_t> window;
  for (auto until = Clock::now() + std::chrono::minutes(1); !window && Clock::now() < until;) {
    window = find_window(c, root, net_name, 0);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!window) {
    std::fprintf(stderr, "first_frames: no window titled Pelmor showed\n");
    return 2;
  }

  const auto shown = Clock::now();
  Clock::duration time[4] = {};
  std::optional<Clock::duration> first_other;
  Look look = grab(c, *window);
  auto at = Clock::now();
  std::fprintf(stderr, "  %lld ms: %s\n", ms(at - shown), kNames[static_cast<int>(look)]);
  while (at - shown < watch) {
    Look next = grab(c, *window);
    auto now = Clock::now();
    // Each grab's look lasts until the next grab.
    time[static_cast<int>(look)] += now - at;
    if (next != look) std::fprintf(stderr, "  %lld ms: %s\n", ms(now - shown), kNames[static_cast<int>(next)]);
    if (look == Look::Other && !first_other) first_other = at - shown;
    look = next;
    at = now;
  }
  std::printf("white %lld ms, black %lld ms, page or its background %lld ms (from %lld ms)\n",
              ms(time[int(Look::White)]), ms(time[int(Look::Black)]), ms(time[int(Look::Other)]),
              first_other ? ms(*first_other) : -1);
  xcb_disconnect(c);
  return time[int(Look::White)] > kGlimpse || time[int(Look::Black)] > kGlimpse ? 1 : 0;
}
