#pragma once
// Screen access that answers what the test sets, counting the requests.
#include "platform/screen_access.h"

namespace pelmor::testing {

class FakeScreenAccess : public platform::ScreenAccess {
 public:
  bool preflight() override { return granted; }
  bool request() override {
    ++requests;
    return granted;
  }

  bool granted = true;
  int requests = 0;
};

}  // namespace pelmor::testing
