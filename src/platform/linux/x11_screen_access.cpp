#include "platform/linux/x11_screen_access.h"

#include <xcb/xcb.h>

namespace pelmor::platform::linux_impl {

bool X11ScreenAccess::preflight() {
  xcb_connection_t* c = xcb_connect(display_ ? display_->c_str() : nullptr, nullptr);
  const bool answered = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return answered;
}

}  // namespace pelmor::platform::linux_impl
