#!/usr/bin/env bash
# The real program ended by what ends a desktop session rather than by its
# own Exit: SIGTERM and SIGHUP (a log-out), SIGINT and SIGQUIT (a terminal),
# and its X server going away. Keys typed a moment before the end, which
# the journal's timer has not written yet, come back at the next start with
# everything typed before them; the program ends as the signal ends it.
#
# Usage (under an X server, e.g. with_xvfb.sh): endings.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# SIGQUIT's own end would leave a core file.
ulimit -c 0

# The X primary selection, which the program owns once text is selected: a
# round trip through the program, answered only after the keys before it.
primary_is() { [ "$(timeout 10 xclip -o -selection primary 2>/dev/null)" = "$1" ]; }

# Types "hello", waits until the journal has it, types "abc" and selects the
# line; once the program shows that, runs the COMMAND that ends it, at once,
# well within the second the journal waits before it writes. Then expects
# the program to end with STATUS.
type_and_end() { # status command...
  local expected=$1 status=0
  shift
  type_text 'hello'
  poll journal_holds 'hello' || fail "nothing journaled"
  type_text 'abc'
  xdotool key shift+Home
  poll primary_is 'helloabc' || fail "the keys did not arrive"
  "$@"
  poll app_exited || fail "the program did not end after: $*"
  wait "$app_pid" 2>/dev/null || status=$?
  app_pid=""
  [ "$status" -eq "$expected" ] || fail "after $* the program ended with $status, not $expected"
  journal_count_is 1 || fail "after $* the program left $(journals | wc -l) journals"
}

# Starts again, takes the left-over work, and saves it: all of it is there.
check_restored() { # what ended it
  start_instance
  answer_question y
  printf 'helloabc' >"$work/expected"
  save_as "$work/restored.txt" "$work/restored.txt" "$work/expected"
  same_bytes "$work/restored.txt" "$work/expected" ||
    fail "after $1 came back: $(cat "$work/restored.txt")"
  rm "$work/restored.txt"
  exit_without_saving
  journal_count_is 0 || fail "a clean exit after $1 left a journal"
}

start_window_manager

for signal in TERM HUP INT QUIT; do
  # A shell starts a background job with SIGINT and SIGQUIT ignored; a
  # terminal's foreground program has them.
  start_focused env --default-signal=INT,QUIT
  type_and_end $((128 + $(kill -l "$signal"))) kill -s "$signal" "$app_pid"
  check_restored "SIG$signal"
done

# An X server of its own, with a window manager, for the program whose
# display goes away.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
second_server=$!
extra_pids+=("$second_server")
poll test -s "$work/display" || fail "the second X server did not start: $(cat "$work/xvfb.log")"
first_display=$DISPLAY
DISPLAY=:$(tr -d '[:space:]' <"$work/display")
start_window_manager
# Its error output a pipe whose reader has gone, as when the terminal or the
# log that started it is no more: what the program writes there, Qt's word
# about the broken connection among it, fails and ends nothing.
mkfifo "$work/gone"
exec {reader}<>"$work/gone"
exec {gone}>"$work/gone"
exec {reader}<&-
with_error_output_gone() { exec "$@" 2>&"$gone"; }
start_focused with_error_output_gone
# Qt's X11 plugin ends the program with status 1 when its display is gone.
type_and_end 1 kill "$second_server"
exec {gone}>&-
DISPLAY=$first_display
check_restored "the end of the X server"
echo "passed"
