/*
 * Turns an application name into a Base64 PNG icon. find_icon asks the shared DesktopEntries for
 * the matching entry, load_icon resolves its Icon= value as a file path or as a theme icon at 128
 * px, and png_base64 encodes the resulting pixbuf. The icon theme belongs to this object: the
 * constructor builds it with only the given data folders' icons/ and pixmaps/ as its search path,
 * and the destructor releases it.
 */
#include "platform/linux/gtk_icon_source.h"

#include <gtk/gtk.h>

#include <array>
#include <string>

namespace pelmor::platform::linux_impl {
namespace {

// File icons are scaled to fit this square keeping their aspect ratio; theme icons are forced to
// this size.
constexpr int kIconSize = 128;

// Icon= may name a theme icon, a theme icon with an old-style extension, or a file.
std::string theme_name(std::string icon) {
  // Only the first matching extension is removed, so "app.png.svg" becomes "app.png"; a name that
  // is only ".png" is kept, since the name must be longer than the extension.
  for (std::string_view ext : std::array<std::string_view, 3>{".png", ".svg", ".xpm"}) {
    if (icon.size() > ext.size() && icon.compare(icon.size() - ext.size(), ext.size(), ext) == 0) {
      icon.resize(icon.size() - ext.size());
      break;
    }
  }
  return icon;
}

GdkPixbuf* load_icon(GtkIconTheme* theme, const std::string& icon) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (!icon.empty() && icon.front() == '/') {
    pixbuf = gdk_pixbuf_new_from_file_at_scale(icon.c_str(), kIconSize, kIconSize, TRUE, &error);
  } else {
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(theme, theme_name(icon).c_str(), kIconSize,
                                                   GTK_ICON_LOOKUP_FORCE_SIZE);
    if (info) {
      pixbuf = gtk_icon_info_load_icon(info, &error);
      g_object_unref(info);
    }
  }
  // Load errors are dropped; the caller sees only a null pixbuf.
  g_clear_error(&error);
  return pixbuf;
}

// Gives nothing if PNG encoding fails; pixbuf stays owned by the caller.
std::optional<std::string> png_base64(GdkPixbuf* pixbuf) {
  gchar* png = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &png, &size, "png", &error, nullptr);
  g_clear_error(&error);
  if (!saved) return std::nullopt;
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(png), size);
  std::string encoded(text);
  g_free(text);
  g_free(png);
  return encoded;
}

}  // namespace

GtkIconSource::GtkIconSource(std::shared_ptr<DesktopEntries> entries,
                             const std::vector<std::filesystem::path>& data_dirs)
    : entries_(std::move(entries)), theme_(gtk_icon_theme_new()) {
  // Every icons/ folder comes before every pixmaps/ folder, each group in data_dirs order; paths
  // keeps the strings alive while c_paths points into them.
  std::vector<std::string> paths;
  for (const char* sub : {"icons", "pixmaps"}) {
    for (const auto& dir : data_dirs) paths.push_back((dir / sub).string());
  }
  std::vector<const gchar*> c_paths;
  for (const auto& p : paths) c_paths.push_back(p.c_str());
  gtk_icon_theme_set_search_path(theme_, c_paths.data(), static_cast<gint>(c_paths.size()));
  // With a display the user's chosen theme applies; without one, hicolor.
  if (GdkScreen* screen = gdk_screen_get_default()) gtk_icon_theme_set_screen(theme_, screen);
}

GtkIconSource::~GtkIconSource() { g_object_unref(theme_); }

// Nothing when no entry matches, the entry has no Icon=, or the icon cannot be loaded.
std::optional<std::string> GtkIconSource::find_icon(std::string_view app_name) {
  const auto entry = entries_->find_by_app_name(app_name);
  if (!entry || entry->icon.empty()) return std::nullopt;
  GdkPixbuf* pixbuf = load_icon(theme_, entry->icon);
  if (!pixbuf) return std::nullopt;
  auto encoded = png_base64(pixbuf);
  g_object_unref(pixbuf);
  return encoded;
}

}  // namespace pelmor::platform::linux_impl
