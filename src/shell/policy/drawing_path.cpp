#include "shell/policy/drawing_path.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pelmor::shell {
namespace {

// Mesa reads LIBGL_ALWAYS_SOFTWARE as a boolean: these are true, anything else false.
bool mesa_true(const std::optional<std::string>& value) {
  constexpr std::array<std::string_view, 4> kTrue = {"1", "true", "yes", "y"};
  return value && std::find(kTrue.begin(), kTrue.end(), *value) != kTrue.end();
}

bool software_driver(const std::optional<std::string>& driver) {
  return driver && (*driver == "llvmpipe" || *driver == "softpipe" || *driver == "swr");
}

// Mesa marks its software rasterizer as a device of its own with this extension.
bool software_device(const std::string& extensions) {
  return extensions.find("EGL_MESA_device_software") != std::string::npos;
}

}  // namespace

bool software_gl(const DrawingFacts& facts) {
  if (mesa_true(facts.libgl_always_software) || software_driver(facts.gallium_driver)) return true;
  if (!facts.devices || facts.devices->empty()) return false;
  return std::all_of(facts.devices->begin(), facts.devices->end(), software_device);
}

DrawingPath choose_drawing_path(const DrawingFacts& facts) {
  if (facts.user_compositing) return DrawingPath::engine_default;
  return software_gl(facts) ? DrawingPath::without_compositing : DrawingPath::engine_default;
}

}  // namespace pelmor::shell
