#pragma once
// The credential store on Linux: the Secret Service through libsecret, one
// item per key, with attributes service "com.torqa.pelmor" and account {key}.
#include "platform/credential_store.h"

namespace pelmor::platform::linux_impl {

class SecretStore : public CredentialStore {
 public:
  Result<std::optional<std::string>> get(std::string_view key) override;
  Result<void> set(std::string_view key, std::string_view secret) override;
  Result<void> remove(std::string_view key) override;
};

}  // namespace pelmor::platform::linux_impl
