#pragma once
// The window and idle probe on X11, over its own XCB connection: errors come
// back as values, so an X error or a server that goes away never ends the
// process. A lost connection is dropped and opened again at a later call.
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/activity_probe.h"
#include "platform/linux/desktop_entries.h"

namespace pelmor::platform::linux_impl {

class X11Probe : public ActivityProbe {
 public:
  // display: the display name, or nothing for $DISPLAY. Connects at first use,
  // on the thread that calls it.
  explicit X11Probe(std::shared_ptr<DesktopEntries> entries,
                    std::optional<std::string> display = std::nullopt);
  ~X11Probe() override;
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;

  // The window named by the root's _NET_ACTIVE_WINDOW when it is viewable and
  // at least 50 × 50: title from _NET_WM_NAME (else WM_NAME), application from
  // the desktop entry of its WM_CLASS (else the class). Text is valid UTF-8.
  Result<FrontWindow> front_window() override;
  // XScreenSaver's time since the last input, in whole seconds.
  Result<std::uint64_t> idle_seconds() override;

 private:
  struct Atoms {
    xcb_atom_t net_active_window, net_wm_name, utf8_string, compound_text;
  };
  // The live connection, connecting first when needed; nullptr when none.
  xcb_connection_t* connection();
  void disconnect();
  // Drops a connection that broke during the last requests.
  template <class T>
  Result<T> checked(Result<T> result);

  std::shared_ptr<DesktopEntries> entries_;
  std::optional<std::string> display_;
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
  Atoms atoms_{};
};

}  // namespace pelmor::platform::linux_impl
