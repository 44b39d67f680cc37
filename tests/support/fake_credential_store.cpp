#include "support/fake_credential_store.h"

namespace pelmor::testing {

Result<std::optional<std::string>> FakeCredentialStore::get(std::string_view key) {
  if (get_error) return make_error(*get_error);
  auto it = items.find(key);
  if (it == items.end()) return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

Result<void> FakeCredentialStore::set(std::string_view key, std::string_view secret) {
  if (set_error) return make_error(*set_error);
  items.insert_or_assign(std::string(key), std::string(secret));
  return {};
}

Result<void> FakeCredentialStore::remove(std::string_view key) {
  if (remove_error) return make_error(*remove_error);
  if (auto it = items.find(key); it != items.end()) items.erase(it);
  return {};
}

}  // namespace pelmor::testing
