#!/usr/bin/env bash
# The window never flashes white or black (run under with_display.sh): from the
# moment it is on screen it shows the page's background or the page, at a cold
# start and when it is shown again after its page was let go.
#   first_paint_test.sh <program with a shortened release> <first_frames>
set -uo pipefail
bin=$1
frames=$2
source "$(dirname "$0")/program_run.sh"
export PELMOR_TEST_RELEASE_AFTER_MS=1000
# Past onboarding, so that the idle hidden page may go.
mkdir -p "$home/.local/share/com.torqa.pelmor"
sqlite3 "$home/.local/share/com.torqa.pelmor/pelmor.db" \
  "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL); INSERT INTO settings VALUES ('onboarded', '1');"

# watch_frames: the frames of the next showing, while the caller makes it happen.
watch_frames() {
  "$frames" 8 >"$home/frames" &
  watcher=$!
}
verdict() {
  wait "$watcher"
  local status=$?
  echo "$1: $(cat "$home/frames")"
  (( status == 0 )) || fail "$1: the window flashed ($(cat "$home/frames"))"
}

watch_frames
"$bin" >/dev/null 2>"$home/stderr" &
pid=$!
verdict "cold start"

# The desktop's own quit hides the window; its page goes after the release time.
gdbus call --session --dest com.torqa.pelmor --object-path /com/torqa/pelmor \
  --method org.gtk.Actions.Activate quit '[]' '{}' >/dev/null || fail "could not hide the window"
for _ in $(seq 1 120); do
  grep -q 'web view released while hidden' "$home/stderr" && break
  sleep 0.25
done
grep -q 'web view released while hidden' "$home/stderr" || fail "the hidden page was not let go"

watch_frames
timeout 20 "$bin" >/dev/null 2>&1 || fail "the second launch did not hand over"
verdict "shown after release"

timeout 20 "$bin" --quit >/dev/null || fail "--quit did not exit 0"
wait "$pid"
pid=
