#pragma once
// An in-memory credential store. Each operation can be made to fail with a
// given text, to stand for a store that refuses access, or be held until
// released, to stand for a keyring prompt waiting for the user.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace pelmor::testing {

class FakeCredentialStore : public platform::CredentialStore {
 public:
  Result<std::optional<std::string>> get(std::string_view key) override;
  Result<void> set(std::string_view key, std::string_view secret) override;
  Result<void> remove(std::string_view key) override;

  // While held, every operation waits in the store.
  void hold();
  void release();

  std::map<std::string, std::string, std::less<>> items;
  std::optional<std::string> get_error, set_error, remove_error;

 private:
  void wait_while_held();

  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

}  // namespace pelmor::testing
