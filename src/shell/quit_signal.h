#pragma once
// SIGTERM (the session ending, `kill`, a service manager) quits as "Quit
// Pelmor" does, through the main loop, so that the sampler stores the sample
// it holds back. A second SIGTERM ends the process at once, as before.
namespace pelmor::shell {

struct App;

// Primary instance only, once; the loop of app.gtk answers the signal.
void quit_on_terminate(App& app);

}  // namespace pelmor::shell
