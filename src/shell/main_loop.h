#pragma once
#include <functional>

namespace pelmor::shell {

// Runs fn on the GLib main loop's thread, in the order of the calls; callable
// from any thread. Worker threads never touch GTK or WebKit themselves.
void post_to_main(std::function<void()> fn);

}  // namespace pelmor::shell
