/*
 * Implements argument look-up, the service accessors and the shared slot behind Responder.
 * member() finds a key in the arguments' JSON object, and the typed reading on top of it lives in
 * the header. Each accessor goes through required(), which ends the process on a null service
 * pointer. Responder copies share one Slot: its mutex lets answers race from several threads, and
 * its destructor rejects the call when no copy ever answered.
 */
#include "commands/call.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace pelmor::commands {
namespace {

template <class T>
T& required(T* service, const char* what) {
  if (service == nullptr) {
    std::fprintf(stderr, "pelmor: %s used before it exists\n", what);
    std::abort();
  }
  return *service;
}

}  // namespace

// A Bytes payload has no keys, so it fails with the bytes-payload text; JSON that is not an
// object, or an object without key, fails with the missing-key text.
Result<const Json*> Call::member(std::string_view key) const {
  const Json* json = std::get_if<Json>(&args_);
  if (json == nullptr) {
    return make_error(invalid_args_text(key, command_, bytes_payload_text(command_, key)));
  }
  if (json->is_object()) {
    auto it = json->find(key);
    if (it != json->end()) return &*it;
  }
  return make_error(invalid_args_text(key, command_, missing_key_text(command_, key)));
}

AppState& Call::state() const { return required(services_.state, "AppState"); }

platform::ScreenAccess& Call::screen_access() const {
  return required(services_.screen_access, "ScreenAccess");
}

platform::CredentialStore& Call::credentials() const {
  return required(services_.credentials, "CredentialStore");
}

util::SerialWorker& Call::credential_worker() const {
  return required(services_.credential_worker, "credential worker");
}

platform::AppIconSource& Call::app_icons() const {
  return required(services_.app_icons, "AppIconSource");
}

SavePathRegistry& Call::save_paths() const {
  return required(services_.save_paths, "SavePathRegistry");
}

platform::LoginItem& Call::login_item() const { return required(services_.login_item, "LoginItem"); }

struct Responder::Slot {
  Slot(std::string c, Reply r) : command(std::move(c)), reply(std::move(r)) {}
  // Runs when the last Responder copy is dropped; an unsettled slot is rejected here so the
  // caller's Reply still fires once.
  ~Slot() {
    if (!settled) reply(make_error("command " + command + " ended without a reply"));
  }
  std::string command;
  Reply reply;
  std::mutex mutex;
  bool settled = false;
};

Responder::Responder(std::string command, Reply reply)
    : slot_(std::make_shared<Slot>(std::move(command), std::move(reply))) {}

void Responder::operator()(Result<Value> result) const {
  // The lock makes the check and the set one step, so two threads answering at once cannot both
  // reach reply.
  std::lock_guard lock(slot_->mutex);
  if (slot_->settled) return;
  slot_->settled = true;
  slot_->reply(std::move(result));
}

}  // namespace pelmor::commands
