#pragma once
// The installed applications' desktop entries (XDG): who an X window class
// belongs to, and which icon an application name has. Shared by the window
// probe and the icon source.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmor::platform::linux_impl {

struct DesktopEntry {
  std::string id;        // file path below applications/, "/" as "-", without ".desktop"
  std::string name;      // Name= (not localised)
  std::string wm_class;  // StartupWMClass=
  std::string icon;      // Icon=
};

// Parses one desktop entry file's text: the [Desktop Entry] group of an
// Application. Nothing for another type, a Hidden one or one without Name=.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, std::string id);

// The applications folders in priority order: $XDG_DATA_HOME (default
// ~/.local/share) then each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::filesystem::path> xdg_data_dirs();

// Safe to share between threads (the sampler's probe and the main thread's
// icon look-up).
class DesktopEntries {
 public:
  // data_dirs in priority order; their applications/ folders are read (an id
  // found first hides the same id further down).
  explicit DesktopEntries(std::vector<std::filesystem::path> data_dirs = xdg_data_dirs());

  // The Name= of the entry for an X window: StartupWMClass equal to the class
  // or the instance, else an id (or its last dotted part) equal to them, letter
  // case ignored. Nothing when no entry matches.
  std::optional<std::string> app_name_for(std::string_view instance, std::string_view wm_class);

  // The first entry whose id, Name= or StartupWMClass equals name, case ignored.
  std::optional<DesktopEntry> find_by_app_name(std::string_view name);

 private:
  void refresh_if_changed();
  void load();

  std::mutex mutex_;
  std::vector<std::filesystem::path> dirs_;
  std::vector<DesktopEntry> entries_;
  std::vector<std::filesystem::file_time_type> stamps_;
  std::optional<std::chrono::steady_clock::time_point> checked_;
};

}  // namespace pelmor::platform::linux_impl
