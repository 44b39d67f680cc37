#pragma once
// What the shell reads to choose the web engine's drawing path (see
// policy/drawing_path.h): the environment and EGL's list of graphics devices.
// Listing devices opens no window and makes no GL context (a software context
// alone takes half a second to make here). It is done in a child process:
// listing starts EGL in the process that lists, and this one may have to start
// its own EGL without drivers (start_egl_without_drivers).
#include "shell/policy/drawing_path.h"

namespace pelmor::shell {

DrawingFacts read_drawing_facts();

// Starts this process's EGL with no driver to load, for as long as it runs; the
// environment is left as it was, so the processes it starts later (the page's)
// find theirs. Called once, before anything else uses EGL: EGL reads its list
// of drivers on first use only.
void start_egl_without_drivers();

}  // namespace pelmor::shell
