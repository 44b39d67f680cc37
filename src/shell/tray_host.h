#pragma once
// Whether the desktop shows tray icons: a StatusNotifier host registered with
// the watcher on the session bus. A plain GNOME session has none, so the icon
// (and its menu) never appears there.
#include <gio/gio.h>

namespace pelmor::shell {

inline constexpr const char* kNoTrayHostLine =
    "pelmor: no tray icon host (StatusNotifier) on this desktop, so the tray icon does not appear; "
    "open Pelmor from its menu entry and quit it with the entry's \"Quit Pelmor\" action or `pelmor --quit`";

// False without a watcher, when the watcher reports no host, or when the bus
// does not answer in time. Never starts a watcher through bus activation.
bool tray_host_registered(GDBusConnection* bus);

}  // namespace pelmor::shell
