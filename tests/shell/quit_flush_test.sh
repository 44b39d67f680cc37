#!/usr/bin/env bash
# A clean quit stores the sample the sampler holds back (run under
# with_display.sh). The real program records the user as away every 5 s (an
# idle threshold of 0 needs no active window); it is quit between a stored tick
# and the held one after it, and the newest span must then end at the held
# tick. Through `--quit` (what the tray's and the desktop entry's "Quit Pelmor"
# run too) and SIGTERM, both exiting 0, and through the X server going away,
# which GDK answers by ending the process with 1.
#   quit_flush_test.sh <path to pelmor>
set -uo pipefail
bin=$1
source "$(dirname "$0")/program_run.sh"
db=$home/.local/share/com.torqa.pelmor/pelmor.db

sql() { sqlite3 -cmd ".timeout 3000" "$db" "$1" 2>/dev/null; }
newest_end() { sql "SELECT coalesce(max(end_ts), 0) FROM spans" || echo 0; }

# check_quit <name> <command that quits the instance $pid> <its exit status>
check_quit() {
  local name=$1 quit=$2 expected=$3
  "$bin" >/dev/null 2>"$home/stderr" &
  pid=$!
  # The settings table is there once setup has opened the file.
  for _ in $(seq 1 120); do
    sql "INSERT OR REPLACE INTO settings (key, value) VALUES ('idle_threshold_secs', '0')" && break
    kill -0 "$pid" 2>/dev/null || fail "$name: pelmor ended early"
    sleep 0.5
  done
  # A stored tick moves the end; the tick after it only extends, so it is held.
  local before stored
  before=$(newest_end)
  stored=$before
  for _ in $(seq 1 150); do
    stored=$(newest_end)
    [[ $stored != "$before" ]] && break
    sleep 0.2
  done
  [[ $stored != "$before" ]] || fail "$name: nothing was recorded in 30 s"
  sleep 6.5  # past the held tick, before the next stored one
  [[ $(newest_end) == "$stored" ]] || fail "$name: the tick after a stored one was not held back"
  $quit || fail "$name: the quit command failed"
  wait "$pid"
  local status=$?
  pid=
  (( status == expected )) || fail "$name: pelmor exited with $status"
  local end
  end=$(newest_end)
  (( end > stored && end <= stored + 8 )) ||
    fail "$name: the newest span ends at $end after the quit; the held tick came about 5 s after $stored"
  ! grep -q 'did not finish' "$home/stderr" || fail "$name: the sampler's last write timed out"
}

quit_remotely() { timeout 20 "$bin" --quit >/dev/null; }
terminate() { kill -TERM "$pid"; }
close_display() { kill "$also_stop" && wait "$also_stop"; also_stop=; }

# A display of its own, for the case that takes it away.
own_display() {
  local fifo=$home/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  also_stop=$!
  local number
  read -r -t 20 number <"$fifo" || fail "a second Xvfb did not start"
  rm -f "$fifo"
  export DISPLAY=":$number"
}

check_quit "--quit" quit_remotely 0
check_quit "SIGTERM" terminate 0
own_display
check_quit "the display going away" close_display 1
echo "quit flush test passed"
