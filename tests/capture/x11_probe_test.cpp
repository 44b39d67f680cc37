// The X11 probe against a private Xvfb: the test plays the window manager by
// setting _NET_ACTIVE_WINDOW itself.
#include "platform/linux/x11_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/linux/x11_screen_access.h"
#include "support/temp_dir.h"
#include "xvfb.h"

// Last: Xlib defines macros such as None and Success.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pelmor::platform::linux_impl {
namespace {

using testing::WindowSetup;
using testing::XClient;
using testing::Xvfb;

using namespace std::string_literals;

// Each test suite built on this fixture starts its own server once, and every test gets a fresh
// temporary directory, client, desktop entries and probe.
class X11 : public ::testing::Test {
 protected:
  // If the Xvfb constructor throws, server stays null, and display() then throws inside each
  // test's constructor.
  static void SetUpTestSuite() { server = new Xvfb(); }
  static void TearDownTestSuite() { delete server; }

  // The client is built from display() in the initializer, so a suite without a server fails
  // there, before any file is written.
  X11() : client(display()) {
    const auto apps = std::filesystem::path(dir.path()) / "applications";
    std::filesystem::create_directories(apps);
    // The ofstream is a temporary, so each file is flushed and closed before DesktopEntries reads
    // the directory.
    std::ofstream(apps / "org.example.Notes.desktop")
        << "[Desktop Entry]\nType=Application\nName=Example Notes\nStartupWMClass=notes-main\n";
    // This entry has no StartupWMClass, so only its file id "gedit" can match it.
    std::ofstream(apps / "gedit.desktop") << "[Desktop Entry]\nType=Application\nName=Text Editor\n";
    entries = std::make_shared<DesktopEntries>(std::vector<std::filesystem::path>{dir.path()});
    // The probe opens its own connection by display name, separate from the client that makes the
    // windows.
    probe = std::make_unique<X11Probe>(entries, server->display());
  }

  // The suite's server; a suite whose server did not start fails each test.
  static const std::string& display() {
    if (!server) throw std::runtime_error("no Xvfb for this suite");
    return server->display();
  }

  static Xvfb* server;
  // Declared before client and entries, so the directory outlives both, since members are
  // destroyed in reverse order.
  testing::TempDir dir;
  XClient client;
  std::shared_ptr<DesktopEntries> entries;
  std::unique_ptr<X11Probe> probe;
};
// Starts null so that display() can tell a suite whose server never started.
Xvfb* X11::server = nullptr;

struct WindowCase {
  const char* name;
  WindowSetup setup;
  std::string app, title;
};
// Prints only the case name, so failure messages don't try to print the WindowSetup.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class X11Window : public X11, public ::testing::WithParamInterface<WindowCase> {};

// The probe returns an expected-like result; when it holds no value, the error message is printed.
TEST_P(X11Window, reads_the_active_window) {
  const WindowCase& c = GetParam();
  client.set_active(client.create(c.setup));
  auto front = probe->front_window();
  ASSERT_TRUE(front) << front.error().message;
  EXPECT_EQ(front->app, c.app);
  EXPECT_EQ(front->title, c.title);
}

// Each case makes one window, names it active and checks the app and title read back. The class
// strings carry an "s" suffix so their embedded NULs stay in the std::string; a plain literal
// would end at the first NUL. With no desktop entry matching, app is the second, class part of
// WM_CLASS, for example "Term" from "term\0Term\0". In "a\xff" "b\xc3" the literal is split
// because b is a hex digit and would otherwise join the \xff escape. Latin-1 \xe9 comes back as é,
// and each bad UTF-8 byte comes back as U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Windows, X11Window,
    ::testing::Values(
        WindowCase{"utf8_title_and_class", {.net_wm_name = "Überblick — notes", .wm_class = "term\0Term\0"s},
                   "Term", "Überblick — notes"},
        WindowCase{"net_name_wins_over_wm_name",
                   {.net_wm_name = "new", .wm_name = "old", .wm_class = "term\0Term\0"s}, "Term", "new"},
        WindowCase{"wm_name_is_latin1", {.wm_name = "Caf\xe9", .wm_class = "term\0Term\0"s}, "Term",
                   "Café"},
        WindowCase{"wm_name_as_utf8_string",
                   {.wm_name = "Überblick — notes", .wm_name_type = "UTF8_STRING", .wm_class = "term\0Term\0"s},
                   "Term", "Überblick — notes"},
        WindowCase{"wm_name_as_compound_text",
                   {.wm_name = "invoice.ts \x1b%G\xe2\x80\x94\x1b%@ acme-portal \xe9",
                    .wm_name_type = "COMPOUND_TEXT", .wm_class = "xterm\0XTerm\0"s},
                   "XTerm", "invoice.ts — acme-portal é"},
        WindowCase{"net_wm_name_is_utf8_even_when_wm_name_is_compound",
                   {.net_wm_name = "Überblick", .wm_name = "x", .wm_name_type = "COMPOUND_TEXT"}, "", "Überblick"},
        WindowCase{"bad_utf8_title_is_repaired",
                   {.net_wm_name = "a\xff" "b\xc3", .wm_class = "term\0Term\0"s}, "Term",
                   "a\uFFFD" "b\uFFFD"},
        WindowCase{"latin1_class", {.net_wm_name = "x", .wm_class = "caf\xe9\0" "Caf\xe9\0"s}, "Café",
                   "x"},
        WindowCase{"desktop_entry_by_startup_class",
                   {.net_wm_name = "x", .wm_class = "notes-main\0NotesMain\0"s}, "Example Notes", "x"},
        WindowCase{"desktop_entry_by_id", {.net_wm_name = "x", .wm_class = "gedit\0Gedit\0"s},
                   "Text Editor", "x"},
        WindowCase{"desktop_entry_by_last_part_of_id",
                   {.net_wm_name = "x", .wm_class = "notes\0Notes\0"s}, "Example Notes", "x"},
        WindowCase{"no_class_no_title", {}, "", ""},
        WindowCase{"exactly_50_by_50", {.width = 50, .height = 50, .net_wm_name = "small"}, "", "small"}),
    [](const auto& info) { return std::string(info.param.name); });

// Titles that Xt, Motif and Tk programs set as COMPOUND_TEXT, encoded by Xlib
// itself, read back as the text they were made from.
class X11CompoundTitle : public X11, public ::testing::WithParamInterface<const char*> {};

// The COMPOUND_TEXT bytes come from Xlib's own encoder, and the probe must decode them back to the
// exact UTF-8 given.
TEST_P(X11CompoundTitle, reads_as_the_text_xlib_encoded) {
  // In a UTF-8 locale Xlib writes what no other set holds as UTF-8 segments.
  const std::string was = std::setlocale(LC_CTYPE, nullptr);
  // The assertion fails if C.UTF-8 is not available, because setlocale then returns null.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // Xutf8TextListToTextProperty needs a Display, so a separate Xlib connection is opened just for
  // the encoding and closed before the probe reads.
  Display* dpy = XOpenDisplay(display().c_str());
  ASSERT_NE(dpy, nullptr);
  // The Xlib call takes char**, hence the const_cast on the parameter string.
  char* list[] = {const_cast<char*>(GetParam())};
  XTextProperty property{};
  ASSERT_EQ(Xutf8TextListToTextProperty(dpy, list, 1, XCompoundTextStyle, &property), Success);
  // This confirms that Xlib really produced COMPOUND_TEXT, so the case exercises the compound
  // decoder.
  EXPECT_EQ(property.encoding, XInternAtom(dpy, "COMPOUND_TEXT", False));
  // The value uses 8-bit items, so nitems is the byte count; it is copied before XFree releases
  // it.
  const std::string bytes(reinterpret_cast<const char*>(property.value), property.nitems);
  XFree(property.value);
  XCloseDisplay(dpy);
  // The locale is restored before the probe reads, so the probe's decoding does not depend on the
  // locale the test switched to.
  std::setlocale(LC_CTYPE, was.c_str());

  client.set_active(client.create({.wm_name = bytes, .wm_name_type = "COMPOUND_TEXT"}));
  auto front = probe->front_window();
  ASSERT_TRUE(front) << front.error().message;
  // On failure the raw compound bytes are printed next to the mismatch.
  EXPECT_EQ(front->title, GetParam()) << ::testing::PrintToString(bytes);
}

INSTANTIATE_TEST_SUITE_P(Titles, X11CompoundTitle,
                         ::testing::Values("invoice.ts — acme-portal", "Café crème", "Zażółć gęślą jaźń",
                                           "Ελληνικά", "Привет, мир", "日本語のタイトル", "한국어", "中文标题",
                                           "Termin 📅 ½"));

// The cases run in order on one probe. Each must give no window, and the final check shows that
// none of them left the probe unable to answer.
TEST_F(X11, windows_that_are_no_answer) {
  client.remove_active();
  EXPECT_FALSE(probe->front_window()) << "no _NET_ACTIVE_WINDOW";
  client.set_active(0);
  EXPECT_FALSE(probe->front_window()) << "active window None";
  // 49 is one below the 50 that the exactly_50_by_50 case accepts.
  client.set_active(client.create({.width = 49, .height = 200, .net_wm_name = "narrow"}));
  EXPECT_FALSE(probe->front_window()) << "narrower than 50";
  client.set_active(client.create({.width = 200, .height = 49, .net_wm_name = "flat"}));
  EXPECT_FALSE(probe->front_window()) << "lower than 50";
  client.set_active(client.create({.mapped = false, .net_wm_name = "hidden"}));
  EXPECT_FALSE(probe->front_window()) << "not viewable";
  // The property is set first and the window destroyed after, so _NET_ACTIVE_WINDOW names a window
  // that no longer exists.
  const xcb_window_t gone = client.create({.net_wm_name = "gone"});
  client.set_active(gone);
  client.destroy(gone);
  EXPECT_FALSE(probe->front_window()) << "destroyed";
  // The connection survives all of these.
  client.set_active(client.create({.net_wm_name = "back"}));
  auto front = probe->front_window();
  ASSERT_TRUE(front) << front.error().message;
  EXPECT_EQ(front->title, "back");
}

// All 5000 characters must come back unchanged from the probe.
TEST_F(X11, long_titles_come_whole_for_the_sampler_to_cut) {
  const std::string title(5000, 't');
  client.set_active(client.create({.net_wm_name = title}));
  auto front = probe->front_window();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->title, title);
}

// fresh expects 0, so the read must follow the motion within a second. The 2100 ms sleep leaves at
// least 2 whole seconds even if the probe rounds down.
TEST_F(X11, idle_time_grows_and_input_resets_it) {
  testing::fake_pointer_motion(server->display());
  auto fresh = probe->idle_seconds();
  ASSERT_TRUE(fresh) << fresh.error().message;
  EXPECT_EQ(*fresh, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  auto later = probe->idle_seconds();
  ASSERT_TRUE(later);
  EXPECT_GE(*later, 2u);
  testing::fake_pointer_motion(server->display());
  EXPECT_EQ(*probe->idle_seconds(), 0u);
}

TEST_F(X11, screen_access_granted_while_a_display_answers) {
  // Both calls succeed while the suite's server answers.
  EXPECT_TRUE(X11ScreenAccess(server->display()).preflight());
  EXPECT_TRUE(X11ScreenAccess(server->display()).request());
}

// Nothing is expected to serve :999, so every call fails to connect. The desktop entries are null
// here, as the probe allows.
TEST(X11Lost, no_display_is_no_window_and_denied) {
  X11Probe probe(nullptr, ":999");
  EXPECT_FALSE(probe.front_window());
  EXPECT_FALSE(probe.idle_seconds());
  EXPECT_FALSE(X11ScreenAccess(":999").preflight());
}

// A private server is used, so stopping it leaves no other suite without one.
TEST(X11Lost, a_server_that_goes_away_is_reconnected_later) {
  Xvfb own;
  X11Probe probe(nullptr, own.display());
  {
    // The client is scoped, so its connection closes before the server stops.
    XClient client(own.display());
    client.set_active(client.create({.net_wm_name = "first"}));
    ASSERT_TRUE(probe.front_window());
  }
  own.stop();
  EXPECT_FALSE(probe.front_window());
  EXPECT_FALSE(probe.idle_seconds());
  // A second failing call after the loss must fail again.
  EXPECT_FALSE(probe.front_window());
  own.restart();
  XClient client(own.display());
  client.set_active(client.create({.net_wm_name = "second"}));
  // The same probe object, not rebuilt, reaches the restarted server on the same display number.
  auto front = probe.front_window();
  ASSERT_TRUE(front) << front.error().message;
  EXPECT_EQ(front->title, "second");
  EXPECT_TRUE(probe.idle_seconds());
}

}  // namespace
}  // namespace pelmor::platform::linux_impl
