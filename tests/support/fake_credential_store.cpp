/*
 * Keeps secrets in a map and lets a test freeze every operation. hold sets a flag under the mutex.
 * get, set and remove each wait on the condition variable until release clears it, then return the
 * configured error text, if any, before touching the map.
 */
#include "support/fake_credential_store.h"

namespace pelmor::testing {

void FakeCredentialStore::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void FakeCredentialStore::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  // The notification comes after the lock is dropped. The wait's predicate also covers a release
  // that happens before a caller starts waiting.
  released_.notify_all();
}

void FakeCredentialStore::wait_while_held() {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return !held_; });
}

Result<std::optional<std::string>> FakeCredentialStore::get(std::string_view key) {
  wait_while_held();
  if (get_error) return make_error(*get_error);
  auto it = items.find(key);
  // A missing key is a success with an empty value, not an error.
  if (it == items.end()) return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

Result<void> FakeCredentialStore::set(std::string_view key, std::string_view secret) {
  wait_while_held();
  if (set_error) return make_error(*set_error);
  // The real store refuses it too: the service takes C strings.
  if (secret.find('\0') != std::string_view::npos) return make_error(std::string(platform::kSecretWithNulText));
  items.insert_or_assign(std::string(key), std::string(secret));
  return {};
}

Result<void> FakeCredentialStore::remove(std::string_view key) {
  wait_while_held();
  if (remove_error) return make_error(*remove_error);
  // Removing a key that is not present also succeeds.
  if (auto it = items.find(key); it != items.end()) items.erase(it);
  return {};
}

}  // namespace pelmor::testing
