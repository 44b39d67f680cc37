#!/usr/bin/env bash
# Under a software GL renderer (Xvfb has nothing else; run under with_display.sh) the
# program draws without compositing and keeps GTK's own GL unstarted: its process maps
# no GLX driver by the time the first data is painted and it says nothing about GTK's
# GL being off. A GDK_GL the user set is kept.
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
quit() {
  timeout 20 "$bin" --quit >/dev/null || fail "--quit did not exit 0"
  wait "$pid"
  pid=
}

start
grep -q '^pelmor: software GL, drawing without compositing$' "$home/stderr" || fail "the software path was not chosen"
if grep -q 'libGLX_mesa' "/proc/$pid/maps"; then fail "GTK started its GL (a GLX driver is loaded)"; fi
if grep -q 'failed to initialize GL' "$home/stderr"; then fail "the engine's notice about GTK's GL reached the log"; fi
quit

# The user's own GDK_GL stands: GTK's GL then starts as the user asked.
start GDK_GL=always
grep -q 'libGLX_mesa' "/proc/$pid/maps" || fail "the user's GDK_GL=always was not kept"
quit
echo "ok"
