#include "platform/install_layout.h"

namespace pelmor::platform {
namespace {

// Splits off the last path component: ("/a/b", "c") for "/a/b/c".
bool pop(std::string_view& path, std::string_view& last) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return false;
  last = path.substr(slash + 1);
  path = path.substr(0, slash);
  return true;
}

}  // namespace

std::optional<InstallLayout> install_layout_of(std::string_view executable) {
  std::string_view path = executable, name, bin, version, app, lib;
  if (!pop(path, name) || name != "pelmor") return std::nullopt;
  if (!pop(path, bin) || bin != "bin") return std::nullopt;
  if (!pop(path, version) || version.empty() || version == "current" || version == "." || version == "..")
    return std::nullopt;
  if (!pop(path, app) || app != "pelmor") return std::nullopt;
  if (!pop(path, lib) || lib != "lib") return std::nullopt;
  if (path.empty() || path.front() != '/') return std::nullopt;
  InstallLayout layout;
  layout.prefix = std::string(path);
  layout.versions = layout.prefix + "/lib/pelmor";
  layout.version = std::string(version);
  return layout;
}

std::string launch_program(std::string_view executable) {
  if (auto layout = install_layout_of(executable)) return layout->program();
  return std::string(executable);
}

}  // namespace pelmor::platform
