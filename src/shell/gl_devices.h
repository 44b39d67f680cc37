#pragma once
// What the shell reads to choose the web engine's drawing path (see
// policy/drawing_path.h): the environment and EGL's list of graphics devices.
// Listing devices opens no window and makes no GL context (a software context
// alone takes half a second to make here); it loads the EGL vendor libraries,
// which the engine loads anyway.
#include "shell/policy/drawing_path.h"

namespace pelmor::shell {

DrawingFacts read_drawing_facts();

}  // namespace pelmor::shell
