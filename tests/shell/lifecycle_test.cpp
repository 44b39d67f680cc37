// The shell's life cycle on a real GTK window (run under Xvfb): setup creates the
// data folder and the database, closing hides, "Open Pelmor" shows, the pause
// item toggles only through its own clicks, an exit without a code hides and
// "Quit Pelmor" exits with 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/main_window.h"
#include "shell/tray.h"
#include "state/app_state.h"
#include "support/temp_dir.h"

namespace pelmor::shell {

GtkApplication* g_gtk = nullptr;  // one registered application for the process

void settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

namespace {

bool visible(App& app) { return gtk_widget_get_visible(GTK_WIDGET(app.window)); }

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    app.gtk = g_gtk;
    app.bridge = std::make_unique<Bridge>(app);
  }
  void TearDown() override { (void)app.state.release(); }

  pelmor::testing::TempDir data;
  App app;
};

// The check item of the tray menu (position 3).
GtkCheckMenuItem* pause_item(App& app) {
  GList* items = gtk_container_get_children(GTK_CONTAINER(app.tray->menu()));
  auto* item = GTK_CHECK_MENU_ITEM(g_list_nth_data(items, 2));
  g_list_free(items);
  return item;
}

TEST_F(Lifecycle, setup_then_hide_show_pause_and_quit) {
  create_main_window(app);
  ASSERT_TRUE(setup_app(app).ok());
  EXPECT_TRUE(std::filesystem::exists(data.path() / "com.torqa.pelmor" / "pelmor.db"));
  EXPECT_STREQ(gtk_window_get_title(app.window), "Pelmor");
  settle();
  EXPECT_TRUE(visible(app));

  handle_window_event(app, WindowEvent::CloseRequested);
  EXPECT_FALSE(visible(app));
  handle_tray_menu_event(app, "open");
  EXPECT_TRUE(visible(app));
  handle_run_event(app, RunEvent::ExitRequested);  // no code: hide, keep running
  EXPECT_FALSE(visible(app));
  EXPECT_FALSE(app.exit_code);
  handle_run_event(app, RunEvent::Reopen);
  EXPECT_TRUE(visible(app));

  // Menu labels in order, separators between.
  GList* items = gtk_container_get_children(GTK_CONTAINER(app.tray->menu()));
  ASSERT_EQ(g_list_length(items), 5u);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(g_list_nth_data(items, 0))), "Open Pelmor");
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(items, 1)));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(g_list_nth_data(items, 2))), "Pause tracking");
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(items, 3)));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(g_list_nth_data(items, 4))), "Quit Pelmor");
  g_list_free(items);

  // Two clicks return to tracking; the mark follows the clicks.
  auto* pause = pause_item(app);
  EXPECT_FALSE(gtk_check_menu_item_get_active(pause));
  gtk_menu_item_activate(GTK_MENU_ITEM(pause));
  EXPECT_TRUE(app.state->paused);
  EXPECT_TRUE(gtk_check_menu_item_get_active(pause));
  gtk_menu_item_activate(GTK_MENU_ITEM(pause));
  EXPECT_FALSE(app.state->paused);
  // Paused from the interface: the mark stays; the next click resumes and marks.
  app.state->paused = true;
  EXPECT_FALSE(gtk_check_menu_item_get_active(pause));
  gtk_menu_item_activate(GTK_MENU_ITEM(pause));
  EXPECT_FALSE(app.state->paused);
  EXPECT_TRUE(gtk_check_menu_item_get_active(pause));

  handle_tray_menu_event(app, "unknown");
  EXPECT_FALSE(app.exit_code);
  handle_tray_menu_event(app, "quit");
  EXPECT_EQ(app.exit_code, 0);
}

TEST_F(Lifecycle, a_file_in_place_of_the_data_folder_fails_setup_with_the_io_error) {
  std::ofstream(data.file("com.torqa.pelmor")) << "in the way";
  auto ready = setup_app(app);
  ASSERT_FALSE(ready.ok());
  EXPECT_FALSE(ready.error().message.empty());
  EXPECT_FALSE(app.state);
}

}  // namespace
}  // namespace pelmor::shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gtk_init(&argc, &argv);
  pelmor::shell::g_gtk = gtk_application_new("com.torqa.pelmor.lifecycle-test", G_APPLICATION_NON_UNIQUE);
  if (!g_application_register(G_APPLICATION(pelmor::shell::g_gtk), nullptr, nullptr)) return 1;
  return RUN_ALL_TESTS();
}
