#include "commands/settings_commands.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/db.h"
#include "platform/credential_store.h"
#include "state/app_state.h"
#include "util/serial_worker.h"

namespace pelmor::commands {
namespace {

using db::Connection;
using platform::CredentialStore;
using Rows = std::map<std::string, std::string>;

// Deletes the row of a secret key so that its bytes leave the file:
// secure_delete overwrites the freed cell, and the checkpoint carries that page
// from the write-ahead log into the file and empties the log, which held the
// row's earlier pages. With `value`, only a row still holding that value goes.
Result<void> erase_secret_row(Connection& conn, std::string_view key,
                              std::optional<std::string_view> value = std::nullopt) {
  auto stmt = conn.prepare(value ? "DELETE FROM settings WHERE key = ?1 AND value = ?2"
                                 : "DELETE FROM settings WHERE key = ?1");
  if (!stmt) return stmt.error();
  if (auto r = stmt->bind(1, key); !r) return r;
  if (value) {
    if (auto r = stmt->bind(2, *value); !r) return r;
  }
  auto was = conn.prepare("PRAGMA secure_delete");
  if (!was) return was.error();
  if (auto row = was->step(); !row) return row.error();
  const bool was_on = was->get_int64(0).ok() && *was->get_int64(0) != 0;
  if (auto r = conn.execute_batch("PRAGMA secure_delete = 1"); !r) return r;
  Result<void> deleted = stmt->run();
  const bool any = conn.changes() > 0;
  if (!was_on) (void)conn.execute_batch("PRAGMA secure_delete = 0");
  if (!deleted || !any) return deleted;
  // A reader of another connection may keep the log from being emptied; the
  // overwritten page is in it all the same, and the next checkpoint finishes.
  return conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE)");
}

Result<Rows> read_setting_rows(Connection& conn) {
  auto stmt = conn.prepare("SELECT key, value FROM settings");
  if (!stmt) return stmt.error();
  Rows rows;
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

// Files written before the credential store was used may still hold secrets in
// the table. Each is moved into the store; one the store refuses stays where it
// is and is read from the table as before. Runs on the credential worker; the
// lock is taken only for the deletions.
Result<void> move_secret_rows(AppState& state, CredentialStore& store, const Rows& rows) {
  std::vector<std::pair<std::string_view, std::string_view>> moved;
  for (std::string_view key : kSecretSettingKeys) {
    auto row = rows.find(std::string(key));
    if (row == rows.end()) continue;
    if (store.set(key, row->second)) moved.emplace_back(key, row->second);
  }
  if (moved.empty()) return {};
  auto conn = state.conn.lock();
  for (auto [key, value] : moved) {
    if (auto r = erase_secret_row(*conn, key, value); !r) return r;
  }
  return {};
}

// Runs on the credential worker, so the sampler and other commands go on while a
// keyring prompt waits. The table is read there too, under the lock: a secret
// written before this call was queued has removed its old row by then, and the
// move must not put that older value back over it.
void get_settings(Call& call, Responder respond) {
  AppState& state = call.state();
  CredentialStore& store = call.credentials();
  call.credential_worker().post([&state, &store, respond] {
    auto rows = read_setting_rows(*state.conn.lock());
    if (!rows) return respond(rows.error());
    if (auto r = move_secret_rows(state, store, *rows); !r) return respond(r.error());
    for (std::string_view key : kSecretSettingKeys) {
      auto secret = store.get(key);
      // An item that cannot be read is left out; the interface then uses its default.
      if (secret && secret->has_value()) (*rows)[std::string(key)] = **secret;
    }
    Value out = Value::object();
    for (auto& [key, value] : *rows) out[key] = std::move(value);
    respond(std::move(out));
  });
}

// A secret goes to the store only; an empty value removes it. A row left from
// before is deleted once the store has the value.
void set_secret(AppState& state, CredentialStore& store, const std::string& key, const std::string& value,
                const Responder& respond) {
  Result<void> stored = value.empty() ? store.remove(key) : store.set(key, value);
  if (!stored) return respond(stored.error());
  if (auto r = erase_secret_row(*state.conn.lock(), key); !r) return respond(r.error());
  respond(Value());
}

void set_setting(Call& call, Responder respond) {
  auto key = call.arg<std::string>("key");
  if (!key) return respond(key.error());
  auto value = call.arg<std::string>("value");
  if (!value) return respond(value.error());
  AppState& state = call.state();
  if (!is_secret_setting(*key)) {
    if (auto r = db::set_setting(*state.conn.lock(), *key, *value); !r) return respond(r.error());
    return respond(Value());
  }
  CredentialStore& store = call.credentials();
  call.credential_worker().post([&state, &store, key = std::move(*key), value = std::move(*value), respond] {
    set_secret(state, store, key, value, respond);
  });
}

}  // namespace

bool is_secret_setting(std::string_view key) {
  return std::find(kSecretSettingKeys.begin(), kSecretSettingKeys.end(), key) != kSecretSettingKeys.end();
}

void register_settings_commands(CommandTable& table) {
  table.add_async("get_settings", get_settings);
  table.add_async("set_setting", set_setting);
}

}  // namespace pelmor::commands
