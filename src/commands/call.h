#pragma once
// What a command handler is given: its name, its arguments with typed readers,
// and the services. Valid only while the handler runs; an asynchronous command
// reads its arguments first and then keeps only its Responder.
#include <memory>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "commands/services.h"
#include "records/json_reader.h"

namespace pelmor::commands {

class Call {
 public:
  Call(std::string_view command, const Args& args, Services& services)
      : command_(command), args_(args), services_(services) {}

  std::string_view command() const { return command_; }

  // The argument under key, read as T (see records::read). Every failure is the
  // full invalid-args text: "invalid args `{key}` for command `{command}`: {why}",
  // why being the missing-key text, the bytes-payload text or the reader's message.
  template <class T>
  Result<T> arg(std::string_view key) const {
    auto value = member(key);
    if (!value) return value.error();
    auto read = records::read<T>(**value);
    if (!read) return make_error(invalid_args_text(key, command_, read.error().message));
    return read;
  }

  // Whether the arguments carry key at all (for optional arguments).
  bool has(std::string_view key) const { return member(key).ok(); }

  // Each of these ends the process when the service was never set: state used
  // before it exists is a programming error, not an answer for the interface.
  AppState& state() const;
  platform::ScreenAccess& screen_access() const;
  platform::CredentialStore& credentials() const;
  util::SerialWorker& credential_worker() const;
  platform::AppIconSource& app_icons() const;
  SavePathRegistry& save_paths() const;
  platform::LoginItem& login_item() const;
  Services& services() const { return services_; }

 private:
  Result<const Json*> member(std::string_view key) const;

  std::string_view command_;
  const Args& args_;
  Services& services_;
};

// The one reply of an asynchronous command. Copies share it; the first call
// settles it and later calls are ignored. If every copy is dropped unsettled the
// call is rejected with "command {name} ended without a reply", so that no call
// of the interface waits for ever.
class Responder {
 public:
  Responder(std::string command, Reply reply);
  void operator()(Result<Value> result) const;

 private:
  struct Slot;
  std::shared_ptr<Slot> slot_;
};

}  // namespace pelmor::commands
