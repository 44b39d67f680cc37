/*
 * Finds installed applications by reading the XDG applications folders into an in-memory list of
 * desktop entries, then answers look-ups from that list. load walks each data folder's
 * applications/ tree in priority order. It turns each .desktop path into an id, skips ids already
 * seen higher up, and keeps what parse_desktop_entry accepts. Each public look-up takes mutex_ and
 * then calls refresh_if_changed, which compares the folders' modification times at most once per
 * kRecheck and reloads only when they differ. entries_, stamps_ and checked_ are shared state
 * guarded by that mutex.
 */
#include "platform/linux/desktop_entries.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace pelmor::platform::linux_impl {
namespace {

namespace fs = std::filesystem;

// Installed applications change rarely; their folders are looked at again at
// most this often.
constexpr std::chrono::seconds kRecheck{30};
// 1 << 20 is 1,048,576 bytes; read_small_file refuses a bigger file rather than read it.
constexpr std::uintmax_t kMaxEntryBytes = 1 << 20;

// Folds only ASCII A–Z, so other bytes, such as those of UTF-8 letters, must match exactly;
// "Firefox" equals "firefox", but strings of different length never match.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Also strips trailing carriage returns, so lines of a file with CRLF endings parse like LF ones.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The escapes of desktop entry strings: \s \n \t \r \\.
std::string unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash that is the last character is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      // Any other escaped character stands for itself, so "\;" yields ";".
      default: out += value[i]; break;
    }
  }
  return out;
}

// Gives nothing when the size cannot be read, exceeds kMaxEntryBytes, or the file cannot be
// opened; otherwise gives the whole content, read in binary mode.
std::optional<std::string> read_small_file(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMaxEntryBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Expects relative to end in ".desktop", which load checks before calling;
// "kde/org.kde.foo.desktop" becomes "kde-org.kde.foo".
std::string desktop_id(const fs::path& relative) {
  std::string id = relative.string();
  id.resize(id.size() - std::string_view(".desktop").size());
  for (char& c : id) {
    if (c == '/') c = '-';
  }
  return id;
}

// "org.gnome.Nautilus" gives "Nautilus"; an id without a dot is returned whole.
std::string last_dotted_part(std::string_view id) {
  const std::size_t dot = id.rfind('.');
  return std::string(dot == std::string_view::npos ? id : id.substr(dot + 1));
}

// One time per folder, in dirs order; a missing folder yields file_time_type::min() instead of
// failing, so its later creation still changes the list.
std::vector<fs::file_time_type> stamps_of(const std::vector<fs::path>& dirs) {
  std::vector<fs::file_time_type> stamps;
  for (const fs::path& dir : dirs) {
    std::error_code ec;
    stamps.push_back(fs::last_write_time(dir / "applications", ec));
  }
  return stamps;
}

// Uses fallback when value is null or empty; empty pieces and relative entries are dropped, so
// "rel::/opt/share" gives only /opt/share.
std::vector<fs::path> split_dirs(const char* value, const char* fallback) {
  std::vector<fs::path> dirs;
  std::stringstream list(value && *value ? value : fallback);
  for (std::string dir; std::getline(list, dir, ':');) {
    if (!dir.empty() && dir.front() == '/') dirs.emplace_back(dir);
  }
  return dirs;
}

}  // namespace

// Only key=value lines after a [Desktop Entry] header count, and any other group header turns
// reading off again. A repeated key overwrites the earlier value. Localised keys such as Name[de]
// do not equal "Name" and are ignored.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, std::string id) {
  DesktopEntry entry{std::move(id), "", "", ""};
  bool in_group = false, application = false, hidden = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // The last line, when it has no newline, empties text and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_group = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!in_group || eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    const std::string value = unescape(trim(line.substr(eq + 1)));
    // Type and Hidden may appear in any order, since the decision is made only after every line is
    // read.
    if (key == "Type") application = value == "Application";
    else if (key == "Hidden") hidden = value == "true";
    else if (key == "Name") entry.name = value;
    else if (key == "StartupWMClass") entry.wm_class = value;
    else if (key == "Icon") entry.icon = value;
  }
  // An entry with no Type= line is rejected as well, because application starts false.
  if (!application || hidden || entry.name.empty()) return std::nullopt;
  return entry;
}

// A relative or empty XDG_DATA_HOME falls back to HOME; with no absolute HOME the list holds only
// the system folders.
std::vector<fs::path> xdg_data_dirs() {
  std::vector<fs::path> dirs;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && *data_home == '/') {
    dirs.emplace_back(data_home);
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    dirs.emplace_back(fs::path(home) / ".local/share");
  }
  for (auto& dir : split_dirs(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share")) {
    dirs.push_back(std::move(dir));
  }
  return dirs;
}

DesktopEntries::DesktopEntries(std::vector<fs::path> data_dirs) : dirs_(std::move(data_dirs)) {}

// Runs with mutex_ held, from refresh_if_changed. An error opening or stepping through a folder
// ends that folder's walk, and the next folder is read.
void DesktopEntries::load() {
  entries_.clear();
  std::set<std::string> seen;  // ids found in a folder of higher priority
  for (const fs::path& dir : dirs_) {
    const fs::path apps = dir / "applications";
    std::error_code ec;
    fs::recursive_directory_iterator it(apps, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() != ".desktop" || !it->is_regular_file(ec)) continue;
      std::string id = desktop_id(it->path().lexically_relative(apps));
      // The id is marked seen before the file is read, so a higher-priority file that is
      // unreadable or rejected still hides lower copies with that id.
      if (!seen.insert(id).second) continue;
      const auto text = read_small_file(it->path());
      if (!text) continue;
      if (auto entry = parse_desktop_entry(*text, std::move(id))) entries_.push_back(std::move(*entry));
    }
  }
}

// Needs mutex_ held. checked_ starts empty, so the first call always scans; later calls within
// kRecheck of the last check return at once.
void DesktopEntries::refresh_if_changed() {
  const auto now = std::chrono::steady_clock::now();
  if (checked_ && now - *checked_ < kRecheck) return;
  checked_ = now;
  auto stamps = stamps_of(dirs_);
  // stamps_ starts empty, so the first check differs whenever dirs_ is non-empty and triggers the
  // first load.
  if (stamps == stamps_) return;
  stamps_ = std::move(stamps);
  load();
}

// Two passes, so a StartupWMClass match in any entry wins over an id match in an earlier entry.
std::optional<std::string> DesktopEntries::app_name_for(std::string_view instance,
                                                        std::string_view wm_class) {
  std::lock_guard lock(mutex_);
  refresh_if_changed();
  const auto names_it = [&](std::string_view candidate) {
    return !candidate.empty() &&
           (equal_ignoring_case(candidate, wm_class) || equal_ignoring_case(candidate, instance));
  };
  for (const DesktopEntry& e : entries_) {
    if (names_it(e.wm_class)) return e.name;
  }
  for (const DesktopEntry& e : entries_) {
    // Id "org.gnome.Nautilus" matches class "nautilus" through its last dotted part.
    if (names_it(e.id) || names_it(last_dotted_part(e.id))) return e.name;
  }
  return std::nullopt;
}

// Entries are scanned in load order, so among several matches the one from the higher-priority
// folder wins.
std::optional<DesktopEntry> DesktopEntries::find_by_app_name(std::string_view name) {
  std::lock_guard lock(mutex_);
  refresh_if_changed();
  for (const DesktopEntry& e : entries_) {
    if (equal_ignoring_case(e.id, name) || equal_ignoring_case(e.name, name) ||
        (!e.wm_class.empty() && equal_ignoring_case(e.wm_class, name))) {
      return e;
    }
  }
  return std::nullopt;
}

}  // namespace pelmor::platform::linux_impl
