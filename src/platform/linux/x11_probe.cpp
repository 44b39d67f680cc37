#include "platform/linux/x11_probe.h"

#include <xcb/screensaver.h>

#include <cstdlib>
#include <string_view>

#include "platform/linux/x11_text.h"
#include "util/utf8.h"

namespace pelmor::platform::linux_impl {
namespace {

constexpr std::uint16_t kMinSide = 50;
// Longest property read, in 32-bit units (64 KiB): far more than a stored title.
constexpr std::uint32_t kMaxPropertyLongs = 16384;

// A reply owned by malloc, as XCB hands it out.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Waits for the reply of a request. An error is taken here, so that it never
// piles up in the connection's event queue; it only makes the reply empty.
template <class T, class Cookie>
Reply<T> take(xcb_connection_t* c, T* (*wait)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
              Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  T* reply = wait(c, cookie, &error);
  std::free(error);
  return Reply<T>(reply, &std::free);
}

xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
  auto reply = take(c, xcb_intern_atom_reply,
                    xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_get_property_cookie_t ask_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  return xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyLongs);
}

struct Property {
  xcb_atom_t type;
  std::string bytes;
};

// The property's value; nothing when it is missing or the request failed
// (for example because the window is gone).
std::optional<Property> take_property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  auto reply = take(c, xcb_get_property_reply, cookie);
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  return Property{reply->type, std::string(data, length > 0 ? static_cast<std::size_t>(length) : 0)};
}

// A text property decoded by its type; `otherwise` for a type that is none of
// the three text types.
std::string title_text(const Property& property, xcb_atom_t utf8_string, xcb_atom_t compound_text,
                       TextType otherwise) {
  TextType type = otherwise;
  if (property.type == utf8_string) type = TextType::Utf8;
  if (property.type == XCB_ATOM_STRING) type = TextType::Latin1;
  if (property.type == compound_text) type = TextType::Compound;
  return text_property_to_utf8(property.bytes, type);
}

}  // namespace

X11Probe::X11Probe(std::shared_ptr<DesktopEntries> entries, std::optional<std::string> display)
    : entries_(std::move(entries)), display_(std::move(display)) {}

X11Probe::~X11Probe() { disconnect(); }

void X11Probe::disconnect() {
  if (conn_) xcb_disconnect(conn_);
  conn_ = nullptr;
}

xcb_connection_t* X11Probe::connection() {
  if (conn_ && !xcb_connection_has_error(conn_)) return conn_;
  disconnect();
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(display_ ? display_->c_str() : nullptr, &screen_number);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);  // xcb wants even a failed connection freed
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  conn_ = c;
  root_ = screens.data->root;
  atoms_ = {intern(c, "_NET_ACTIVE_WINDOW"), intern(c, "_NET_WM_NAME"), intern(c, "UTF8_STRING"),
            intern(c, "COMPOUND_TEXT")};
  return conn_;
}

template <class T>
Result<T> X11Probe::checked(Result<T> result) {
  if (conn_ && xcb_connection_has_error(conn_)) {
    disconnect();
    return make_error("X display connection lost");
  }
  return result;
}

Result<FrontWindow> X11Probe::front_window() {
  xcb_connection_t* c = connection();
  if (!c) return make_error("no X display");

  const auto active = take_property(c, ask_property(c, root_, atoms_.net_active_window));
  if (!active || active->type != XCB_ATOM_WINDOW || active->bytes.size() < sizeof(xcb_window_t)) {
    return checked<FrontWindow>(make_error("no active window"));
  }
  xcb_window_t window = 0;
  active->bytes.copy(reinterpret_cast<char*>(&window), sizeof window);
  if (window == XCB_WINDOW_NONE) return make_error("no active window");

  // All requests go out together; the window may vanish between any two, which
  // only makes a reply come back empty.
  const auto attributes_cookie = xcb_get_window_attributes(c, window);
  const auto geometry_cookie = xcb_get_geometry(c, window);
  const auto net_name_cookie = ask_property(c, window, atoms_.net_wm_name);
  const auto name_cookie = ask_property(c, window, XCB_ATOM_WM_NAME);
  const auto class_cookie = ask_property(c, window, XCB_ATOM_WM_CLASS);

  auto attributes = take(c, xcb_get_window_attributes_reply, attributes_cookie);
  auto geometry = take(c, xcb_get_geometry_reply, geometry_cookie);
  const auto net_name = take_property(c, net_name_cookie);
  const auto name = take_property(c, name_cookie);
  const auto wm_class = take_property(c, class_cookie);

  if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
      geometry->width < kMinSide || geometry->height < kMinSide) {
    return checked<FrontWindow>(make_error("no usable front window"));
  }

  FrontWindow front;
  if (net_name && !net_name->bytes.empty()) {
    front.title = title_text(*net_name, atoms_.utf8_string, atoms_.compound_text, TextType::Utf8);
  } else if (name) {
    front.title = title_text(*name, atoms_.utf8_string, atoms_.compound_text, TextType::Latin1);
  }
  if (wm_class) {
    const WmClass parsed = parse_wm_class(wm_class->bytes);
    auto named = entries_ ? entries_->app_name_for(parsed.instance, parsed.class_name) : std::nullopt;
    front.app = named ? util::to_valid_utf8(*named)
                      : (parsed.class_name.empty() ? parsed.instance : parsed.class_name);
  }
  return checked<FrontWindow>(std::move(front));
}

Result<std::uint64_t> X11Probe::idle_seconds() {
  xcb_connection_t* c = connection();
  if (!c) return make_error("no X display");
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
  if (!extension || !extension->present) return checked<std::uint64_t>(make_error("no screen saver extension"));
  auto info = take(c, xcb_screensaver_query_info_reply, xcb_screensaver_query_info(c, root_));
  if (!info) return checked<std::uint64_t>(make_error("idle time unavailable"));
  return std::uint64_t{info->ms_since_user_input / 1000};
}

}  // namespace pelmor::platform::linux_impl
