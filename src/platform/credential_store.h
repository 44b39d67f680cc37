#pragma once
// The operating system's credential store: one secret text per key.
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace pelmor::platform {

// The service takes C strings: a NUL would cut the secret short unnoticed.
inline constexpr std::string_view kSecretWithNulText = "a credential may not contain a NUL character";

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // The stored secret, nothing when there is none, or the store's error.
  virtual Result<std::optional<std::string>> get(std::string_view key) = 0;
  // Adds or replaces the secret; one holding a NUL is refused with
  // kSecretWithNulText.
  virtual Result<void> set(std::string_view key, std::string_view secret) = 0;
  // Deletes the secret; deleting a missing one is no error.
  virtual Result<void> remove(std::string_view key) = 0;
};

}  // namespace pelmor::platform
