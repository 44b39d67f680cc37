# Sourced by the set-up scripts: `step <what> <command...>` prints one line for
# the step, "<script>: <what> … <seconds> s", and keeps the command's output
# back; when the command fails, the line ends in "failed", the output's last
# lines follow and the whole output stays in a log file named there.
step_name=${step_name:-$(basename "$0")}

step() {
  local what=$1 log started status=0
  shift
  log=$(mktemp "${TMPDIR:-/tmp}/pelmor-$step_name.XXXXXX.log")
  printf '%s: %s … ' "$step_name" "$what" >&2
  started=$SECONDS
  "$@" >"$log" 2>&1 </dev/null || status=$?
  if (( status == 0 )); then
    echo "$(( SECONDS - started )) s" >&2
    rm -f "$log"
    return 0
  fi
  echo "failed" >&2
  tail -n 40 "$log" >&2
  echo "$step_name: $what failed (exit $status); all of its output is in $log" >&2
  exit "$status"
}
