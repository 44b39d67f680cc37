#include "shell/bridge_script.h"

namespace pelmor::shell {

// post() resolves with the parsed envelope; on() keeps listeners per channel and
// _emit (not enumerable) is what the shell calls to push events. setBusyCheck()
// keeps the page's answer to _holdsWork(), which the shell asks before it lets the
// hidden page go; a check that throws holds the page. setPlaceReader() keeps the
// page's answer to _place(), where the page is, which the shell asks at the same
// time and hands to the next page; a reader that throws gives null. A left-button
// press on a drag region that is not a control starts a window drag; a double
// click toggles maximise.
const char* const kBridgeScript = R"JS((() => {
  if (window.__PELMOR__) return;
  const handler = window.webkit.messageHandlers.pelmor;
  const listeners = new Map();
  let busyCheck = null;
  let placeReader = null;
  const post = (message) =>
    handler.postMessage(JSON.stringify(message)).then((text) => JSON.parse(text));
  const bridge = {
    post,
    on(channel, listener) {
      let set = listeners.get(channel);
      if (!set) listeners.set(channel, (set = new Set()));
      set.add(listener);
      return () => {
        set.delete(listener);
        if (set.size === 0) listeners.delete(channel);
      };
    },
    setBusyCheck(check) {
      busyCheck = typeof check === "function" ? check : null;
    },
    setPlaceReader(reader) {
      placeReader = typeof reader === "function" ? reader : null;
    },
  };
  Object.defineProperty(bridge, "_emit", {
    value(channel, payload) {
      const set = listeners.get(channel);
      if (set) for (const listener of [...set]) listener(payload);
    },
  });
  Object.defineProperty(bridge, "_holdsWork", {
    value() {
      try {
        return busyCheck ? Boolean(busyCheck()) : false;
      } catch {
        return true;
      }
    },
  });
  Object.defineProperty(bridge, "_place", {
    value() {
      try {
        return placeReader ? placeReader() : null;
      } catch {
        return null;
      }
    },
  });
  Object.freeze(bridge);
  Object.defineProperty(window, "__PELMOR__", { value: bridge, enumerable: false });

  const controls = "a, button, input, select, textarea, [role=button], [contenteditable]";
  document.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    if (!event.target.closest("[data-pelmor-drag-region]") || event.target.closest(controls)) return;
    const cmd = event.detail === 2 ? "window:toggle_maximize" : "window:start_dragging";
    post({ cmd, args: {} }).catch(() => {});
  });
})();)JS";

}  // namespace pelmor::shell
