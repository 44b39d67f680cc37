#pragma once
// The main window's web view on our page, and its life: once the window has
// stayed hidden for Hooks::release_view_after with nothing in flight, the view
// and its web process are let go; showing the window makes a new view, which
// loads the page afresh and takes the day from the core as at start-up.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>

#include "shell/policy/view_release.h"

namespace pelmor::shell {

struct App;

class WebViewKeeper {
 public:
  // Makes the view inside app.window, starts loading the page and follows the
  // window's hiding and showing.
  explicit WebViewKeeper(App& app);
  ~WebViewKeeper();
  WebViewKeeper(const WebViewKeeper&) = delete;
  WebViewKeeper& operator=(const WebViewKeeper&) = delete;

  // Called when the page has loaded: logs the time since start or since the show
  // that made the view again.
  void page_loaded();
  // Called when the page painted its first day data: logs it the same way, once per view.
  void data_painted();

 private:
  static void on_hide(GtkWidget*, gpointer self);
  static void on_show(GtkWidget*, gpointer self);
  static gboolean on_timer(gpointer self);
  static void on_answer(GObject* view, GAsyncResult* result, gpointer ticket);

  void make_view();
  void release_view();
  void schedule();
  void ask_page();
  void decide(bool page_busy);
  bool shell_busy() const;

  App& app_;
  ViewRelease policy_;
  // Kept across views: the asset scheme, and in a test program the automation
  // session, belong to it.
  WebKitWebContext* context_;
  GtkWidget* window_;  // weak: cleared when the window goes first
  guint timer_ = 0;
  GCancellable* asking_ = nullptr;  // the question to the page in flight
  std::optional<std::chrono::steady_clock::time_point> shown_at_;
  // When the current view was made again on show (nothing for the first view),
  // and whether its page has reported its first painted data.
  std::optional<std::chrono::steady_clock::time_point> view_made_at_;
  bool painted_ = false;
};

}  // namespace pelmor::shell
