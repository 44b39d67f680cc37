#pragma once
// The smoke-test program's probe: once its own page has loaded it runs one
// command round trip, one refused fetch, one refused operation, one unknown
// command and a streamed body, prints the answers on standard output as one line
// "smoke-probe <json>". With PELMOR_SMOKE_RESTART=1 the page then asks for one
// restart. The test quits it as a user would (`--quit`, over the session bus):
// no signal of its own, since WebKit's JavaScript engine pauses its threads for
// garbage collection with signals.
// Linked only into the test program, never into the application.
namespace pelmor::shell {

struct App;

void install_smoke_probe(App& app);

}  // namespace pelmor::shell
