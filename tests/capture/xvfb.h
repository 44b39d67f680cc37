#pragma once
// A private Xvfb for window tests, and a client that makes windows on it and
// names one active the way a window manager would.
#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <string_view>

namespace pelmor::testing {

class Xvfb {
 public:
  Xvfb();  // starts a server on a free display number
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }
  bool running() const { return pid_ > 0; }
  void stop();
  // Starts a server again on the same display number.
  void restart();

 private:
  void start(std::optional<int> number);
  int pid_ = -1;
  std::string display_;
};

struct WindowSetup {
  std::uint16_t width = 200, height = 100;
  bool mapped = true;
  std::optional<std::string> net_wm_name = std::nullopt;  // UTF8_STRING
  std::optional<std::string> wm_name = std::nullopt;      // of the type below
  std::string wm_name_type = "STRING";                      // Latin-1, or UTF8_STRING, COMPOUND_TEXT
  std::optional<std::string> wm_class = std::nullopt;     // "instance\0class\0"
};

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  xcb_window_t create(const WindowSetup& setup);
  void destroy(xcb_window_t window);
  // Sets the root's _NET_ACTIVE_WINDOW (0 for none) and waits until the server has it.
  void set_active(xcb_window_t window);
  void remove_active();
  void sync();

 private:
  xcb_atom_t atom(std::string_view name);
  void set_property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::string_view bytes);
  xcb_connection_t* conn_;
  xcb_window_t root_;
};

// Moves the pointer through XTest, which counts as user input.
void fake_pointer_motion(const std::string& display);

}  // namespace pelmor::testing
