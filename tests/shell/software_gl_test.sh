#!/usr/bin/env bash
# Under a software GL renderer (Xvfb has nothing else; run under with_display.sh) the
# program draws without compositing and keeps GTK's own GL unstarted: its process maps
# no GLX driver by the time the first data is painted and it says nothing about GTK's
# GL being off. Nor does it load an EGL driver, while the page's process has its own,
# with the environment the user gave. A GDK_GL the user set is kept.
#   software_gl_test.sh <program>
set -uo pipefail
bin=$1
source "$(dirname "$0")/program_run.sh"
unset GDK_GL WEBKIT_DISABLE_COMPOSITING_MODE

# start [environment...]: the program, until it painted its first data.
start() {
  env "$@" "$bin" >/dev/null 2>"$home/stderr" &
  pid=$!
  wait_for_line '^pelmor: first data painted'
}
# page_has_egl [NAME=VALUE]: the page's process loaded Mesa's EGL driver and its
# environment holds NAME=VALUE, or (without an argument) no EGL driver list at all.
page_has_egl() {
  local page
  page=$(pgrep -P "$pid" -x WebKitWebProces) || fail "no page process"
  grep -q 'libEGL_mesa' "/proc/$page/maps" || fail "the page's process has no EGL driver"
  local drivers
  drivers=$(tr '\0' '\n' <"/proc/$page/environ" | grep '^__EGL_VENDOR_LIBRARY_FILENAMES=')
  [[ $drivers == "${1:-}" ]] || fail "the page's process was started with an EGL driver list of '$drivers'"
}
quit() {
  timeout 20 "$bin" --quit >/dev/null || fail "--quit did not exit 0"
  wait "$pid"
  pid=
}

start
grep -q '^pelmor: software GL, drawing without compositing$' "$home/stderr" || fail "the software path was not chosen"
if grep -q 'libGLX_mesa' "/proc/$pid/maps"; then fail "GTK started its GL (a GLX driver is loaded)"; fi
if grep -q 'failed to initialize GL' "$home/stderr"; then fail "the engine's notice about GTK's GL reached the log"; fi
if grep -q 'CRITICAL' "$home/stderr"; then fail "the engine was set up against its checks: $(grep -m1 CRITICAL "$home/stderr")"; fi
if grep -q -e 'libEGL_mesa' -e 'libLLVM' "/proc/$pid/maps"; then fail "the program's process loaded an EGL driver"; fi
page_has_egl
quit

# A driver list the user set reaches the page's process as it was.
mesa=$(ls /usr/share/glvnd/egl_vendor.d/*mesa*.json | head -1)
start __EGL_VENDOR_LIBRARY_FILENAMES="$mesa"
if grep -q 'libEGL_mesa' "/proc/$pid/maps"; then fail "the program's process loaded an EGL driver"; fi
page_has_egl "__EGL_VENDOR_LIBRARY_FILENAMES=$mesa"
quit

# The user's own GDK_GL stands: GTK's GL then starts as the user asked.
start GDK_GL=always
grep -q 'libGLX_mesa' "/proc/$pid/maps" || fail "the user's GDK_GL=always was not kept"
quit
echo "ok"
