#!/usr/bin/env bash
# Smoke test of the real binary (run under with_display.sh):
# the window "Pelmor" appears, the page loads, one command round trip, one
# refused fetch and one refused operation come back from the page, a streamed
# body arrives in pieces, pelmor.db exists in the data folder, a second launch
# hands over to the running instance, the missing tray host is logged once,
# `--quit` asks the running instance to quit and both exit 0, a restart brings
# the page back in the same process, and a data folder that cannot be made ends
# the program with the setup failure text. Before all that: `--version`, `--help`
# and an unknown option answer on their own, without a display.
#   smoke_test.sh <path to pelmor_smoke> <path to shell_sse_server>
set -uo pipefail
bin=$1
sse_server=$2
home=$(mktemp -d)
out="$home/stdout"
pid=
server_pid=
cleanup() {
  [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null && kill "$server_pid"
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- output:" >&2; cat "$out" >&2; exit 1; }

# `--quit` as the desktop entry's action runs it: it returns 0 once the running
# instance is gone, and that instance exits with 0.
quit_instance() {
  timeout 20 "$bin" --quit >/dev/null || fail "$1: --quit did not exit 0"
  # It has left the bus; the process itself ends right after.
  for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
  kill -0 "$pid" 2>/dev/null && fail "$1: the instance still runs after --quit returned"
  wait "$pid"
  local status=$?
  pid=
  [[ $status -eq 0 ]] || fail "$1: the instance exited with $status"
}

: >"$out"
version=$(env -u DISPLAY "$bin" --version) || fail "--version did not exit 0"
[[ $version =~ ^Pelmor\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said: $version"
help=$(env -u DISPLAY "$bin" --help) || fail "--help did not exit 0"
[[ $help == "Usage: pelmor "* ]] || fail "--help did not start with the usage: $help"
for option in --quit --version --help; do
  [[ $help == *$'\n'"  $option "* ]] || fail "--help does not list $option: $help"
done
env -u DISPLAY "$bin" --frobnicate >"$home/misused.out" 2>"$home/misused.err"
status=$?
(( status == 2 )) || fail "an unknown option exited with $status"
[[ ! -s $home/misused.out ]] || fail "an unknown option wrote to standard output"
[[ $(head -1 "$home/misused.err") == "pelmor: unknown option '--frobnicate'" ]] || fail "unknown option: $(cat "$home/misused.err")"
grep -q '^Usage: pelmor ' "$home/misused.err" || fail "an unknown option did not print the usage"

"$sse_server" &
server_pid=$!
export HOME=$home
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME
"$bin" >"$out" 2>"$home/stderr" &
pid=$!

for _ in $(seq 1 120); do
  grep -q '^smoke-probe ' "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "pelmor ended early: $(tail -3 "$home/stderr")"
  sleep 0.5
done
probe=$(grep '^smoke-probe ' "$out") || fail "the page never answered the probe"

[[ $probe == *'"page":"pelmor://localhost/index.html","title":"Pelmor"'* ]] || fail "page not loaded from the asset scheme"
[[ $probe == *'"status":{"ok":{"paused":false,'* ]] || fail "tracking_status round trip: $probe"
[[ $probe == *'"refused":{"err":"url not allowed on the configured scope: https://example.com/"}'* ]] ||
  fail "fetch outside the allow-list was not refused: $probe"
[[ $probe == *'"exit":{"err":"operation not allowed: process:exit"}'* ]] || fail "process exit was not refused: $probe"
[[ $probe == *'"unknown":{"err":"Command no_such_command not found"}'* ]] || fail "unknown command did not settle: $probe"
[[ $probe == *'"streamed":{"pieces":2,"text":"data: one\n\ndata: two\n\n","end":{"end":true}}'* ]] ||
  fail "streamed body did not arrive in its two pieces: $probe"
xdotool search --name '^Pelmor$' >/dev/null || fail "no window titled Pelmor"
[[ -f $home/.local/share/com.torqa.pelmor/pelmor.db ]] || fail "pelmor.db not in the data folder"

timeout 20 "$bin" >/dev/null 2>&1 || fail "a second launch did not hand over and exit 0"
kill -0 "$pid" 2>/dev/null || fail "the second launch ended the first instance"

# This session has no tray host: one line says so and names the ways out.
(( $(grep -c 'no tray icon host' "$home/stderr") == 1 )) || fail "missing tray host not logged once: $(cat "$home/stderr")"
grep -q 'pelmor --quit' "$home/stderr" || fail "the tray host line does not say how to quit"

quit_instance "quit"
quit_output=$(timeout 20 "$bin" --quit) || fail "--quit without a running instance did not exit 0"
[[ $quit_output == "Pelmor is not running." ]] || fail "--quit without a running instance said: $quit_output"

# A restart from the page: the same process comes back with a new page (and
# probes it again), then quits with 0.
: >"$out"
PELMOR_SMOKE_RESTART=1 "$bin" >"$out" 2>"$home/stderr" &
pid=$!
for _ in $(seq 1 160); do
  (( $(grep -c '^smoke-probe ' "$out") >= 2 )) && break
  kill -0 "$pid" 2>/dev/null || fail "pelmor ended during the restart: $(tail -3 "$home/stderr")"
  sleep 0.5
done
(( $(grep -c '^smoke-probe ' "$out") == 2 )) || fail "the page did not come back after the restart"
[[ $(tail -1 "$out") == *'"status":{"ok":{"paused":false,'* ]] || fail "no round trip after the restart"
# The restarted process chooses the engine's settings afresh, as the first did (it
# would take them for the user's, and log the engine's notice about GTK's GL).
(( $(grep -c '^pelmor: software GL, drawing without compositing$' "$home/stderr") == 2 )) ||
  fail "the drawing path was not chosen again after the restart: $(cat "$home/stderr")"
! grep -q 'failed to initialize GL' "$home/stderr" || fail "the restarted process logged GTK's GL as failed"
quit_instance "quit after the restart"

# A file where the data folder belongs: setup fails with the hook's text and the
# system's error text and number, and the program ends with a failure status.
blocked=$home/blocked
mkdir -p "$blocked/.local/share"
echo "in the way" >"$blocked/.local/share/com.torqa.pelmor"
HOME=$blocked timeout 30 "$bin" >/dev/null 2>"$home/setup-stderr"
status=$?
[[ $status -ne 0 && $status -ne 124 ]] || fail "a blocked data folder did not end the program (status $status)"
grep -qx 'Failed to setup app: error encountered during setup hook: Not a directory (os error 20)' "$home/setup-stderr" ||
  fail "setup failure text: $(cat "$home/setup-stderr")"
echo "smoke test passed"
