# Sourced by the tests that run the real program: a fresh HOME ($home) removed at
# exit with the program ($pid) still running then, fail (with the program's stderr
# from $home/stderr), and wait_for_line. A test that starts more than the program
# names what else to stop in $also_stop.
home=$(mktemp -d)
pid=
also_stop=
cleanup() {
  [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  [[ -n $also_stop ]] && kill "$also_stop" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- stderr:" >&2; cat "$home/stderr" >&2; exit 1; }
export HOME=$home
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME

# wait_for_line <pattern>: until the program's stderr has a line matching the
# extended regular expression, for 60 s at most; fails when the program ended.
wait_for_line() {
  for _ in $(seq 1 600); do
    grep -qE "$1" "$home/stderr" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before \"$1\""
    sleep 0.1
  done
  fail "no \"$1\" within 60 s"
}
