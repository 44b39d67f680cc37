// dialog:save {defaultPath, filters:[{name, extensions}]} → the chosen path or
// null. The dialog confirms overwriting; a name that does not end in the first
// filter's extensions gets its first one (confirmed again when that file exists). The chosen path is
// registered so that save_pdf and the opener accept it.
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "shell/app.h"
#include "shell/components/components.h"
#include "shell/components/save_name.h"

namespace pelmor::shell {
namespace {

constexpr const char* kOp = "dialog:save";

// One named entry in the chooser; extensions carry no leading dot and become "*.ext" patterns.
struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// Absent or null filters give an empty list, which also means no extension is added later; a
// filter with an empty extensions list is accepted, but any malformed entry or empty extension
// refuses the whole request with one message.
Result<std::vector<Filter>> read_filters(const Json& args) {
  auto invalid = make_error("invalid args `filters` for command `dialog:save`: expected a list of {name, extensions}");
  std::vector<Filter> filters;
  if (!args.contains("filters") || args["filters"].is_null()) return filters;
  if (!args["filters"].is_array()) return invalid;
  for (const auto& item : args["filters"]) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("extensions") ||
        !item["extensions"].is_array()) {
      return invalid;
    }
    Filter filter{item["name"].get<std::string>(), {}};
    for (const auto& ext : item["extensions"]) {
      if (!ext.is_string() || ext.get<std::string>().empty()) return invalid;
      filter.extensions.push_back(ext.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// gtk_dialog_run blocks in a nested loop until answered; only Replace counts as yes, so closing
// the dialog means cancel.
bool confirm_replace(GtkWindow* parent, const std::string& path) {
  auto name = std::filesystem::path(path).filename().string();
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "A file named “%s” already exists. Do you want to replace it?",
                                             name.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT, nullptr);
  bool yes = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
  gtk_widget_destroy(dialog);
  return yes;
}

// State carried from showing the chooser to its response; allocated by the handler and freed by
// on_response.
struct Pending {
  App* app;
  GtkFileChooserNative* dialog;
  std::vector<Filter> filters;
  ComponentReply reply;
};

// Registers the chosen path for save_pdf and the opener, then answers.
void settle(App& app, const std::optional<std::string>& chosen, const ComponentReply& reply) {
  // A cancelled dialog answers null and registers nothing; the add_saved_path hook is optional.
  if (!chosen) return reply(Json(nullptr));
  if (app.hooks.add_saved_path) app.hooks.add_saved_path(*chosen);
  reply(Json(*chosen));
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // A null filename, such as for a choice that is no local file, leaves chosen empty and the
    // page gets null.
    char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (file) chosen = file;
    g_free(file);
  }
  // Drops the reference gtk_file_chooser_native_new returned, before any replace question is
  // shown.
  g_object_unref(dialog);
  // Only the first filter's extensions are applied, whichever filter the user had selected.
  if (chosen && !pending->filters.empty()) {
    auto named = ensure_extension(*chosen, pending->filters.front().extensions);
    // The dialog confirmed the name it showed; a name we extended is confirmed here.
    if (named != *chosen && std::filesystem::exists(named) && !confirm_replace(pending->app->window, named)) {
      chosen.reset();
    } else {
      chosen = named;
    }
  }
  settle(*pending->app, chosen, pending->reply);
}

void set_default_path(GtkFileChooser* chooser, const std::string& default_path) {
  std::filesystem::path path(default_path);
  // "docs/report.pdf" gives folder "docs" and name "report.pdf"; a bare name or an empty path
  // falls back to Documents when it exists, else the home folder, and an empty path sets no name.
  std::string folder = path.has_parent_path() ? path.parent_path().string() : "";
  if (folder.empty()) {
    const char* docs = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    folder = docs && std::filesystem::is_directory(docs) ? docs : g_get_home_dir();
  }
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

}  // namespace

void register_save_dialog(ComponentTable& table, App& app) {
  table.add(kOp, [&app](const Json& args, ComponentReply reply) {
    auto filters = read_filters(args);
    if (!filters) return reply(filters.error());
    std::string default_path;
    if (args.contains("defaultPath") && !args["defaultPath"].is_null()) {
      auto text = read_text(args, kOp, "defaultPath");
      if (!text) return reply(text.error());
      default_path = *text;
    }
    // The answer_save_dialog hook skips GTK and the extension step entirely, but its path is still
    // registered through settle.
    if (app.hooks.answer_save_dialog) return settle(app, app.hooks.answer_save_dialog(default_path), reply);
    const std::string title(config::kProductName);
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), app.window,
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // The chooser confirms overwriting only for the name it shows; an added extension is confirmed
    // in on_response.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    set_default_path(chooser, default_path);
    for (const auto& filter : *filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const auto& ext : filter.extensions) gtk_file_filter_add_pattern(gtk_filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    // Ownership of pending passes to the response callback, and the handler returns before the
    // page is answered.
    auto* pending = new Pending{&app, dialog, std::move(*filters), std::move(reply)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
}

}  // namespace pelmor::shell
