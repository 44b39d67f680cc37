// Application icons from a temporary XDG tree: desktop entries and a hicolor PNG.
#include "platform/linux/gtk_icon_source.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace pelmor::platform::linux_impl {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Saves a solid-colour RGBA square of size pixels as a PNG; the ASSERT ends only this helper.
void write_png(const fs::path& path, int size) {
  fs::create_directories(path.parent_path());
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);
}

// Adds the group header and Type=Application. link.desktop is written without this helper so it
// can carry a non-application type.
std::string entry(const std::string& body) { return "[Desktop Entry]\nType=Application\n" + body; }

// The width of the Base64 PNG, or nothing when it is not one.
std::optional<int> png_width(const std::string& base64) {
  // Decodes the text and feeds it to a PNG loader. A width comes back only when both the write and
  // the close succeed; the loader and the decoded bytes are freed either way.
  gsize size = 0;
  guchar* bytes = g_base64_decode(base64.c_str(), &size);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  std::optional<int> width;
  if (gdk_pixbuf_loader_write(loader, bytes, size, nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
    width = gdk_pixbuf_get_width(gdk_pixbuf_loader_get_pixbuf(loader));
  }
  g_object_unref(loader);
  g_free(bytes);
  return width;
}

class Icons : public ::testing::Test {
 protected:
  Icons() {
    // Sets up two data folders, listed user first. The user copy of shadowed.desktop sets
    // Hidden=true, and because that folder comes first, the system entry with the same file id is
    // hidden and "Shadowed" finds nothing.
    const fs::path user = dir.path() / "user", system = dir.path() / "system";
    write(system / "icons/hicolor/index.theme",
          "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
          "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
    // The only themed icon is 48 pixels and the browser file is 64. Found icons must still be 128
    // wide, so the source scales both sizes to 128.
    write_png(system / "icons/hicolor/48x48/apps/pelmor-test-editor.png", 48);
    write_png(dir.path() / "files/browser.png", 64);
    const fs::path apps = system / "applications";
    write(apps / "org.example.Editor.desktop",
          entry("Name=Editor\nStartupWMClass=editor-main\nIcon=pelmor-test-editor\n"));
    write(apps / "browser.desktop",
          entry("Name=Web Browser\nIcon=" + (dir.path() / "files/browser.png").string() + "\n"));
    // An Icon value with a .png suffix still resolves to the themed icon, as the Legacy case
    // expects.
    write(apps / "legacy.desktop", entry("Name=Legacy\nIcon=pelmor-test-editor.png\n"));
    // Inside the kde subfolder the entry's id becomes kde-konsole. It is found by that id and by
    // its Name, while bare "konsole" finds nothing.
    write(apps / "kde/konsole.desktop", entry("Name=Konsole Terminal\nIcon=pelmor-test-editor\n"));
    // An entry with no Icon key, one naming an icon absent from the theme, and a Link type each
    // give no icon.
    write(apps / "plain.desktop", entry("Name=Plain\n"));
    write(apps / "missing.desktop", entry("Name=Missing\nIcon=pelmor-test-nothing\n"));
    write(apps / "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nIcon=pelmor-test-editor\n");
    write(apps / "shadowed.desktop", entry("Name=Shadowed\nIcon=pelmor-test-editor\n"));
    write(user / "applications/shadowed.desktop", entry("Name=Shadowed\nHidden=true\n"));
    const std::vector<fs::path> dirs{user, system};
    source = std::make_unique<GtkIconSource>(std::make_shared<DesktopEntries>(dirs), dirs);
  }
  testing::TempDir dir;
  std::unique_ptr<GtkIconSource> source;
};

class IconFound : public Icons, public ::testing::WithParamInterface<const char*> {};

TEST_P(IconFound, is_a_128_pixel_png) {
  const auto icon = source->find_icon(GetParam());
  ASSERT_TRUE(icon);
  EXPECT_EQ(png_width(*icon), 128);
}

// Matches come from the Name, the Name in any case, the desktop file id and StartupWMClass. "Edit"
// in IconMissing shows that a prefix is not enough.
INSTANTIATE_TEST_SUITE_P(Names, IconFound,
                         ::testing::Values("Editor", "editor", "org.example.Editor", "editor-main",
                                           "Web Browser", "Legacy", "kde-konsole",
                                           "Konsole Terminal"));

class IconMissing : public Icons, public ::testing::WithParamInterface<const char*> {};

TEST_P(IconMissing, is_nothing) { EXPECT_EQ(source->find_icon(GetParam()), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(Names, IconMissing,
                         ::testing::Values("Nothing", "Edit", "Plain", "Missing", "Link", "Shadowed",
                                           "konsole"));

// Only keys of the [Desktop Entry] group count, so the action group's StartupWMClass is ignored.
// Spaces around = are trimmed, \s becomes a space, and the localized Name[nb] does not replace
// Name.
TEST(DesktopEntry, parses_only_the_main_group_and_its_escapes) {
  const auto e = parse_desktop_entry(
      "# comment\n[Desktop Entry]\nType=Application\nName = My\\sApp\nName[nb]=Min app\n"
      "Icon=my-app\n[Desktop Action new]\nName=New Window\nStartupWMClass=wrong\n",
      "my-app");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "My App");
  EXPECT_EQ(e->icon, "my-app");
  EXPECT_EQ(e->wm_class, "");
  // An entry without a Name parses to nothing.
  EXPECT_FALSE(parse_desktop_entry("[Desktop Entry]\nType=Application\n", "x")) << "no name";
}

}  // namespace
}  // namespace pelmor::platform::linux_impl
