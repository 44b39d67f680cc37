// clipboard:write_text {text}. Reading the clipboard is not offered.
#include <gtk/gtk.h>

#include "shell/components/components.h"

namespace pelmor::shell {

void register_clipboard(ComponentTable& table, App&) {
  table.add("clipboard:write_text", [](const Json& args, ComponentReply reply) {
    auto text = read_text(args, "clipboard:write_text", "text");
    if (!text) return reply(text.error());
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text->data(), static_cast<gint>(text->size()));
    // Handed to a clipboard manager when the program ends, not now: storing runs
    // a nested main loop.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    reply(Json(nullptr));
  });
}

}  // namespace pelmor::shell
