/*
 * Both fakes return or record whatever the test puts in their public fields. Each can also append
 * to one shared event list, so a test sees the order of window reads and notifications.
 */
#pragma once
// Fakes of the platform interfaces the sampler thread calls.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/activity_probe.h"
#include "platform/notifier.h"

namespace pelmor::testing {

class FakeProbe : public platform::ActivityProbe {
 public:
  Result<platform::FrontWindow> window = platform::FrontWindow{"Editor", "main.cpp"};
  Result<std::uint64_t> idle = std::uint64_t{0};
  int window_calls = 0;
  std::vector<std::string>* events = nullptr;  // shared order of calls, when set

  Result<platform::FrontWindow> front_window() override {
    ++window_calls;
    if (events) events->push_back("window");
    // Returns the stored result on each call, so setting an error once makes every read fail.
    return window;
  }
  Result<std::uint64_t> idle_seconds() override { return idle; }
};

class RecordingNotifier : public platform::Notifier {
 public:
  struct Shown {
    std::string title, body;
  };
  std::vector<Shown> shown;
  bool fail = false;
  std::vector<std::string>* events = nullptr;

  Result<void> show(std::string_view title, std::string_view body) override {
    // The event is recorded before the failure check, so failed attempts appear in the shared
    // order too; a failed attempt is not added to shown.
    if (events) events->push_back("notify");
    if (fail) return make_error("no notification service");
    shown.push_back({std::string(title), std::string(body)});
    return {};
  }
};

}  // namespace pelmor::testing
