#pragma once
// Application icons on Linux: the desktop entry that matches the name, its
// Icon= resolved through the icon theme at 128 px, encoded as Base64 PNG.
// Use on the main thread (GTK's icon theme); it needs no display.
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/app_icon_source.h"
#include "platform/linux/desktop_entries.h"

typedef struct _GtkIconTheme GtkIconTheme;

namespace pelmor::platform::linux_impl {

class GtkIconSource : public AppIconSource {
 public:
  // data_dirs: where icons/ and pixmaps/ are searched, in priority order.
  GtkIconSource(std::shared_ptr<DesktopEntries> entries,
                const std::vector<std::filesystem::path>& data_dirs = xdg_data_dirs());
  ~GtkIconSource() override;
  GtkIconSource(const GtkIconSource&) = delete;
  GtkIconSource& operator=(const GtkIconSource&) = delete;

  std::optional<std::string> find_icon(std::string_view app_name) override;

 private:
  std::shared_ptr<DesktopEntries> entries_;
  GtkIconTheme* theme_;
};

}  // namespace pelmor::platform::linux_impl
