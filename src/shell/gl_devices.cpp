#include "shell/gl_devices.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "util/child_output.h"

namespace pelmor::shell {
namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Each device's extension string; nothing when EGL cannot enumerate devices.
std::optional<std::vector<std::string>> egl_devices() {
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!client || !std::strstr(client, "EGL_EXT_device_enumeration") || !std::strstr(client, "EGL_EXT_device_query")) {
    return std::nullopt;
  }
  auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  auto device_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
  if (!query_devices || !device_string) return std::nullopt;
  std::array<EGLDeviceEXT, 16> found{};
  EGLint count = 0;
  if (!query_devices(static_cast<EGLint>(found.size()), found.data(), &count)) return std::nullopt;
  std::vector<std::string> devices;
  for (EGLint i = 0; i < count; ++i) {
    const char* extensions = device_string(found[static_cast<size_t>(i)], EGL_EXTENSIONS);
    devices.emplace_back(extensions ? extensions : "");
  }
  return devices;
}

// Listing takes some milliseconds; a driver that hangs must not hold up the start.
constexpr std::chrono::milliseconds kListingLimit{2000};

// One device's extension string per line (they hold no line breaks).
std::optional<std::vector<std::string>> egl_devices_listed_apart() {
  auto listed = util::output_of_child(
      []() -> std::optional<std::string> {
        auto devices = egl_devices();
        if (!devices) return std::nullopt;
        std::string lines;
        for (const std::string& extensions : *devices) lines += extensions + "\n";
        return lines;
      },
      kListingLimit);
  if (!listed) return std::nullopt;
  std::vector<std::string> devices;
  std::istringstream lines(*listed);
  for (std::string line; std::getline(lines, line);) devices.push_back(line);
  return devices;
}

}  // namespace

DrawingFacts read_drawing_facts() {
  DrawingFacts facts;
  facts.user_compositing = env("WEBKIT_DISABLE_COMPOSITING_MODE");
  facts.libgl_always_software = env("LIBGL_ALWAYS_SOFTWARE");
  facts.gallium_driver = env("GALLIUM_DRIVER");
  // The user's own choice stands: no need to look at the devices.
  if (!facts.user_compositing) facts.devices = egl_devices_listed_apart();
  return facts;
}

void start_egl_without_drivers() {
  // EGL's vendor library (glvnd) loads the drivers these files name.
  constexpr const char* kDriverList = "__EGL_VENDOR_LIBRARY_FILENAMES";
  const std::optional<std::string> users = env(kDriverList);
  setenv(kDriverList, "/dev/null", 1);
  (void)eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (users) {
    setenv(kDriverList, users->c_str(), 1);
  } else {
    unsetenv(kDriverList);
  }
}

}  // namespace pelmor::shell
