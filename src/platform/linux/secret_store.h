#pragma once
// The credential store on Linux: the Secret Service through libsecret, one
// item per key, with attributes service "com.torqa.pelmor" and account {key}.
#include "platform/credential_store.h"

namespace pelmor::platform::linux_impl {

// A write or removal that needed the keyring unlocked (or created) and whose
// prompt was cancelled fails with this text.
inline constexpr std::string_view kKeyringPromptCancelledText =
    "the keyring was not unlocked (its prompt was cancelled), so nothing was saved";

class SecretStore : public CredentialStore {
 public:
  Result<std::optional<std::string>> get(std::string_view key) override;
  Result<void> set(std::string_view key, std::string_view secret) override;
  Result<void> remove(std::string_view key) override;
};

}  // namespace pelmor::platform::linux_impl
