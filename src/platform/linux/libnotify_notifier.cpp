#include "platform/linux/libnotify_notifier.h"

#include <libnotify/notify.h>

#include <memory>

namespace pelmor::platform::linux_impl {
namespace {

struct Pending {
  LibnotifyNotifier::Deliver deliver;
  std::string title, body;
};

gboolean run_pending(gpointer data) {
  const auto* pending = static_cast<const Pending*>(data);
  pending->deliver(pending->title, pending->body);
  return G_SOURCE_REMOVE;
}

// Runs on the main loop. A failed show is not reported: handing over is all
// the caller asked for.
void show_with_libnotify(const std::string& app_name, const std::string& title,
                         const std::string& body) {
  if (!notify_is_initted() && !notify_init(app_name.c_str())) return;
  NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), nullptr);
  GError* error = nullptr;
  notify_notification_show(n, &error);
  g_clear_error(&error);
  g_object_unref(n);
}

}  // namespace

LibnotifyNotifier::LibnotifyNotifier(std::string app_name, GMainContext* context, Deliver deliver)
    : context_(context), deliver_(std::move(deliver)) {
  if (!deliver_) {
    deliver_ = [app_name = std::move(app_name)](const std::string& title, const std::string& body) {
      show_with_libnotify(app_name, title, body);
    };
  }
}

Result<void> LibnotifyNotifier::show(std::string_view title, std::string_view body) {
  auto pending = std::make_unique<Pending>(Pending{deliver_, std::string(title), std::string(body)});
  // An idle source is always queued, never run at once, even on the loop's own thread.
  GSource* source = g_idle_source_new();
  g_source_set_callback(source, run_pending, pending.release(),
                        [](gpointer data) { delete static_cast<Pending*>(data); });
  g_source_attach(source, context_);
  g_source_unref(source);
  return {};
}

}  // namespace pelmor::platform::linux_impl
