#!/usr/bin/env bash
# Under a software GL renderer (Xvfb has nothing else; run under with_display.sh) the
# program draws without compositing and keeps GTK's own GL unstarted: its process maps
# no GLX driver by the time the first data is painted and it says nothing about GTK's
# GL being off. A GDK_GL the user set is kept.
#   software_gl_test.sh <program>
set -uo pipefail
bin=$1
home=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- stderr:" >&2; cat "$home/stderr" >&2; exit 1; }

export HOME=$home
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME GDK_GL WEBKIT_DISABLE_COMPOSITING_MODE
"$bin" >/dev/null 2>"$home/stderr" &
pid=$!
for _ in $(seq 1 600); do
  grep -q '^pelmor: first data painted' "$home/stderr" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
grep -q '^pelmor: first data painted' "$home/stderr" || fail "no first data painted"
grep -q '^pelmor: software GL, drawing without compositing$' "$home/stderr" || fail "the software path was not chosen"
if grep -q 'libGLX_mesa' "/proc/$pid/maps"; then fail "GTK started its GL (a GLX driver is loaded)"; fi
if grep -q 'failed to initialize GL' "$home/stderr"; then fail "the engine's notice about GTK's GL reached the log"; fi

# A GDK_GL of the user's own stands: GTK's GL then starts as the user asked.
timeout 20 "$bin" --quit >/dev/null || fail "--quit did not exit 0"
wait "$pid"
GDK_GL=always "$bin" >/dev/null 2>"$home/stderr" &
pid=$!
for _ in $(seq 1 600); do
  grep -q '^pelmor: first data painted' "$home/stderr" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended (GDK_GL=always)"
  sleep 0.1
done
grep -q 'libGLX_mesa' "/proc/$pid/maps" || fail "the user's GDK_GL=always was not kept"
timeout 20 "$bin" --quit >/dev/null || fail "--quit did not exit 0"
wait "$pid"
pid=
echo "ok"
