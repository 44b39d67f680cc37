#pragma once
// Test builds only: with --smoke-test the program probes its own page once it has
// loaded (one command round trip, one refused fetch, one refused operation, a
// streamed body), prints the answers on standard output as one line
// "smoke-probe <json>", and treats SIGUSR1 as a click on "Quit Pelmor". Release
// builds ignore the flag.
namespace pelmor::shell {

struct App;

bool smoke_hook_requested(int argc, char** argv);
void install_smoke_hook(App& app);

}  // namespace pelmor::shell
