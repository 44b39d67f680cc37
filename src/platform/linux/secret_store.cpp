#include "platform/linux/secret_store.h"

#include <libsecret/secret.h>

#include <string>

namespace pelmor::platform::linux_impl {
namespace {

constexpr const char* kService = "com.torqa.pelmor";

const SecretSchema* schema() {
  static const SecretSchema s = {
      "com.torqa.pelmor.Credential",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// A create-keyring or unlock prompt the user cancelled leaves no usable
// collection, and libsecret passes on the service's raw D-Bus error ("Object
// does not exist at path …") or a locked-collection error.
bool prompt_cancelled(const GError* error) {
  if (error->domain == G_DBUS_ERROR) {
    return error->code == G_DBUS_ERROR_UNKNOWN_METHOD || error->code == G_DBUS_ERROR_UNKNOWN_OBJECT;
  }
  return error->domain == SECRET_ERROR &&
         (error->code == SECRET_ERROR_IS_LOCKED || error->code == SECRET_ERROR_NO_SUCH_OBJECT);
}

// Takes the GError; its text is the store's own message (never the secret).
Error take_error(GError* error) {
  Error e = make_error(error && error->message ? error->message : "credential store failure");
  if (error && prompt_cancelled(error)) e = make_error(std::string(kKeyringPromptCancelledText));
  g_clear_error(&error);
  return e;
}

}  // namespace

Result<std::optional<std::string>> SecretStore::get(std::string_view key) {
  const std::string account(key);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", kService,
                                              "account", account.c_str(), nullptr);
  if (error) return take_error(error);
  if (!secret) return std::optional<std::string>{};
  std::optional<std::string> value{std::string(secret)};
  secret_password_free(secret);
  return value;
}

Result<void> SecretStore::set(std::string_view key, std::string_view secret) {
  if (secret.find('\0') != std::string_view::npos) return make_error(std::string(kSecretWithNulText));
  const std::string account(key);
  const std::string value(secret);
  const std::string label = "Pelmor: " + account;
  GError* error = nullptr;
  const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                 value.c_str(), nullptr, &error, "service", kService,
                                                 "account", account.c_str(), nullptr);
  if (error || !ok) return take_error(error);
  return {};
}

Result<void> SecretStore::remove(std::string_view key) {
  const std::string account(key);
  GError* error = nullptr;
  // FALSE without an error means there was nothing to delete.
  secret_password_clear_sync(schema(), nullptr, &error, "service", kService, "account",
                             account.c_str(), nullptr);
  if (error) return take_error(error);
  return {};
}

}  // namespace pelmor::platform::linux_impl
