// Which drawing path the web engine gets, from the environment and the devices EGL lists.
#include "shell/policy/drawing_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmor::shell {
namespace {

using Devices = std::vector<std::string>;
using Path = DrawingPath;

const std::string kLlvmpipe = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
const std::string kIntel = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";
const std::string kNvidia = "EGL_NV_device_cuda EGL_EXT_device_drm";

struct Case {
  std::string name;
  DrawingFacts facts;
  bool software;
  Path path;
};

class ChooseDrawingPath : public ::testing::TestWithParam<Case> {};

TEST_P(ChooseDrawingPath, follows_the_renderer_and_keeps_the_users_switch) {
  const Case& c = GetParam();
  EXPECT_EQ(software_gl(c.facts), c.software);
  EXPECT_EQ(choose_drawing_path(c.facts), c.path);
}

using Text = std::optional<std::string>;
const Text kUnset;

// The facts in the order of DrawingFacts: the user's switch, Mesa's two, the devices.
DrawingFacts facts(Text user, Text libgl, Text gallium, std::optional<Devices> devices) {
  return DrawingFacts{std::move(user), std::move(libgl), std::move(gallium), std::move(devices)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseDrawingPath,
    ::testing::Values(
        Case{"only_software_device", facts(kUnset, kUnset, kUnset, Devices{kLlvmpipe}), true, Path::without_compositing},
        Case{"gpu_beside_the_software_device", facts(kUnset, kUnset, kUnset, Devices{kIntel, kLlvmpipe}), false,
             Path::engine_default},
        Case{"vendor_gpu", facts(kUnset, kUnset, kUnset, Devices{kNvidia}), false, Path::engine_default},
        Case{"devices_not_listed", facts(kUnset, kUnset, kUnset, std::nullopt), false, Path::engine_default},
        Case{"no_device_at_all", facts(kUnset, kUnset, kUnset, Devices{}), false, Path::engine_default},
        Case{"mesa_forced_to_software", facts(kUnset, "1", kUnset, Devices{kIntel, kLlvmpipe}), true,
             Path::without_compositing},
        Case{"mesa_switch_said_no", facts(kUnset, "0", kUnset, Devices{kIntel}), false, Path::engine_default},
        Case{"gallium_llvmpipe", facts(kUnset, kUnset, "llvmpipe", Devices{kIntel}), true, Path::without_compositing},
        Case{"gallium_hardware_driver", facts(kUnset, kUnset, "iris", Devices{kIntel}), false, Path::engine_default},
        Case{"users_compositing_on_under_software", facts("0", kUnset, kUnset, Devices{kLlvmpipe}), true,
             Path::engine_default},
        Case{"users_compositing_off_with_gpu", facts("1", kUnset, kUnset, Devices{kIntel}), false,
             Path::engine_default}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pelmor::shell
