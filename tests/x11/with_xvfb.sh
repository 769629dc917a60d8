#!/usr/bin/env bash
# Runs a command under an Xvfb of its own. The server picks a free display
# number itself (-displayfd), so X servers started at the same moment by
# other tests or builds cannot collide, and it reports the number only once
# it accepts connections.
# Usage: with_xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail

dir=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!

for ((i = 0; i < 100; i++)); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
number=$(tr -d '[:space:]' <"$dir/display")
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi

export DISPLAY=:$number
unset XAUTHORITY
status=0
"$@" || status=$?
exit $status
