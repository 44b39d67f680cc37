#pragma once
// The X server going away (a session that ends by closing its display) ends
// the process from GDK's I/O error handler, without the main loop and so
// without the quit path: the sampler's held sample is stored first.
namespace pelmor::shell {

struct App;

// Primary instance only, once, after GDK opened its display; nothing on a
// display that is not X11.
void store_before_display_loss(App& app);

}  // namespace pelmor::shell
