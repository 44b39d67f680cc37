#pragma once
// Launch at login on a freedesktop session: the autostart entry
// <autostart dir>/Pelmor.desktop; its presence is the whole state.
#include <memory>
#include <string>
#include <string_view>

#include "platform/linux/paths.h"
#include "platform/login_item.h"

namespace pelmor::platform::linux_impl {

// $XDG_CONFIG_HOME/autostart (a relative value is ignored), else
// $HOME/.config/autostart.
Result<std::string> autostart_dir(const GetEnv& getenv = {});

// The entry that starts program at login, or why program cannot be named in an
// Exec line (not UTF-8, or holding control characters).
Result<std::string> autostart_entry(std::string_view program);

// One Exec argument, double-quoted by the Desktop Entry rules and then escaped
// as a string value ("%" doubled, so it never reads as a field code).
std::string quote_exec_argument(std::string_view argument);

// The writer for this session: autostart_dir() and the installed program.
class XdgAutostart;
std::unique_ptr<XdgAutostart> session_autostart();

class XdgAutostart : public LoginItem {
 public:
  // dir: the autostart folder (empty when none can be named: reads off, and
  // enabling fails); program: the absolute path the entry starts.
  XdgAutostart(std::string dir, std::string program);
  Result<void> enable() override;
  Result<void> disable() override;
  Result<bool> is_enabled() override;

  std::string file() const { return dir_ + "/Pelmor.desktop"; }

 private:
  std::string dir_;
  std::string program_;
};

}  // namespace pelmor::platform::linux_impl
