#include "commands/settings_commands.h"

#include <algorithm>
#include <map>
#include <string>

#include "db/db.h"
#include "platform/credential_store.h"
#include "state/app_state.h"

namespace pelmor::commands {
namespace {

using db::Connection;
using platform::CredentialStore;

Result<void> delete_setting_row(Connection& conn, std::string_view key) {
  auto stmt = conn.prepare("DELETE FROM settings WHERE key = ?1");
  if (!stmt) return stmt.error();
  if (auto r = stmt->bind(1, key); !r) return r;
  return stmt->run();
}

// Files written before the credential store was used may still hold secrets in
// the table. Each is moved into the store; one the store refuses stays where it
// is and is read from the table as before.
Result<void> move_secret_rows(Connection& conn, CredentialStore& store) {
  for (std::string_view key : kSecretSettingKeys) {
    auto value = db::get_setting(conn, key);
    if (!value) continue;
    if (!store.set(key, *value)) continue;
    if (auto r = delete_setting_row(conn, key); !r) return r;
  }
  return {};
}

Result<std::map<std::string, std::string>> read_setting_rows(Connection& conn) {
  auto stmt = conn.prepare("SELECT key, value FROM settings");
  if (!stmt) return stmt.error();
  std::map<std::string, std::string> rows;
  for (;;) {
    auto more = stmt->step();
    if (!more) return more.error();
    if (!*more) return rows;
    auto key = stmt->get_text(0);
    if (!key) return key.error();
    auto value = stmt->get_text(1);
    if (!value) return value.error();
    rows[std::move(*key)] = std::move(*value);
  }
}

Result<Value> get_settings(Call& call) {
  auto conn = call.state().conn.lock();
  CredentialStore& store = call.credentials();
  if (auto r = move_secret_rows(*conn, store); !r) return r.error();
  auto rows = read_setting_rows(*conn);
  if (!rows) return rows.error();
  for (std::string_view key : kSecretSettingKeys) {
    auto secret = store.get(key);
    // An item that cannot be read is left out; the interface then uses its default.
    if (secret && secret->has_value()) (*rows)[std::string(key)] = **secret;
  }
  Value out = Value::object();
  for (auto& [key, value] : *rows) out[key] = std::move(value);
  return out;
}

// A secret goes to the store only; an empty value removes it. A row left from
// before is deleted once the store has the value.
Result<void> set_secret(Connection& conn, CredentialStore& store, std::string_view key,
                        std::string_view value) {
  Result<void> stored = value.empty() ? store.remove(key) : store.set(key, value);
  if (!stored) return stored;
  return delete_setting_row(conn, key);
}

Result<Value> set_setting(Call& call) {
  auto key = call.arg<std::string>("key");
  if (!key) return key.error();
  auto value = call.arg<std::string>("value");
  if (!value) return value.error();
  auto conn = call.state().conn.lock();
  Result<void> done = is_secret_setting(*key) ? set_secret(*conn, call.credentials(), *key, *value)
                                              : db::set_setting(*conn, *key, *value);
  if (!done) return done.error();
  return Value();
}

}  // namespace

bool is_secret_setting(std::string_view key) {
  return std::find(kSecretSettingKeys.begin(), kSecretSettingKeys.end(), key) != kSecretSettingKeys.end();
}

void register_settings_commands(CommandTable& table) {
  table.add("get_settings", get_settings);
  table.add("set_setting", set_setting);
}

}  // namespace pelmor::commands
