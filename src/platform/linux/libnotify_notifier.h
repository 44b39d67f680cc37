#pragma once
// Desktop notifications through libnotify, delivered from the GLib main loop:
// show() only queues the notification there and returns, so a caller holding
// the database lock never waits for the notification service.
#include <glib.h>

#include <functional>
#include <string>

#include "platform/notifier.h"

namespace pelmor::platform::linux_impl {

class LibnotifyNotifier : public Notifier {
 public:
  using Deliver = std::function<void(const std::string& title, const std::string& body)>;

  // context: the main loop's context (nullptr: the default one). deliver runs
  // there; by default it shows the notification with libnotify under app_name.
  explicit LibnotifyNotifier(std::string app_name, GMainContext* context = nullptr,
                             Deliver deliver = {});

  // Always succeeds once queued: the outcome of the delivery is not known here.
  Result<void> show(std::string_view title, std::string_view body) override;

 private:
  GMainContext* context_;
  Deliver deliver_;
};

}  // namespace pelmor::platform::linux_impl
