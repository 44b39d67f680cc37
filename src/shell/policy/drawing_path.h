#pragma once
// How the web engine draws the page, chosen by what the machine has. Pure: the
// caller reads the environment and the graphics devices; the shell applies it.
//
// Under a software GL renderer (Mesa's llvmpipe, softpipe or swrast) the engine's
// compositing mode costs far more than it saves: every frame is composited on the
// CPU, which took a core for half a minute after a click, some 100 MiB more
// memory and more than twice the time to the first painted data, against drawing
// straight into the window. With a GPU the engine's default stands.
#include <optional>
#include <string>
#include <vector>

namespace pelmor::shell {

enum class DrawingPath {
  engine_default,       // the engine decides (compositing with a GPU)
  without_compositing,  // hardware acceleration never
};

struct DrawingFacts {
  // WEBKIT_DISABLE_COMPOSITING_MODE as the user set it: the engine reads it itself,
  // and whatever it says is kept.
  std::optional<std::string> user_compositing;
  // Mesa's switches that force its software renderer whatever the hardware.
  std::optional<std::string> libgl_always_software;
  std::optional<std::string> gallium_driver;
  // The extension string of each graphics device EGL lists; nothing when EGL
  // could not list them.
  std::optional<std::vector<std::string>> devices;
};

// True when GL would draw in software here: Mesa is told so by its environment,
// or every device EGL lists is a software one. Unknown devices count as hardware.
bool software_gl(const DrawingFacts& facts);

// without_compositing under software GL, unless the user set the engine's own
// switch; engine_default otherwise.
DrawingPath choose_drawing_path(const DrawingFacts& facts);

}  // namespace pelmor::shell
