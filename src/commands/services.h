#pragma once
// What commands may reach besides their arguments. main.cpp, bridge-server and
// tests fill it before the first command; a command that needs a member that was
// never set is a programming error and ends the process (see Call).
//
// To add a service: forward-declare its type, add a pointer member here, and an
// accessor to Call that goes through required().
namespace pelmor {
struct AppState;
}
namespace pelmor::platform {
class ScreenAccess;
class CredentialStore;
class AppIconSource;
class LoginItem;
}  // namespace pelmor::platform

namespace pelmor::util {
class SerialWorker;
}

namespace pelmor::commands {

class SavePathRegistry;

struct Services {
  AppState* state = nullptr;
  platform::ScreenAccess* screen_access = nullptr;
  platform::CredentialStore* credentials = nullptr;
  // Runs every credential-store call, off the caller's thread and in order: a
  // keyring prompt may wait for the user for minutes.
  util::SerialWorker* credential_worker = nullptr;
  platform::AppIconSource* app_icons = nullptr;
  SavePathRegistry* save_paths = nullptr;  // the paths save_pdf may write
  platform::LoginItem* login_item = nullptr;
};

}  // namespace pelmor::commands
