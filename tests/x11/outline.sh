#!/usr/bin/env bash
# The outline window as a person uses it on a desktop, under a window
# manager that activates new windows and hands the focus back when one
# closes: the test never moves the focus itself. Ctrl+J opens the window,
# letters typed filter the headings, Enter jumps to the one left, and the
# next keys typed land at the start of its line. Esc closes the window and
# the main window has the keyboard again. The saved file shows where the
# keys went.
#
# Usage (under an X server, e.g. with_xvfb.sh): outline.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

start_window_manager
"$app" &
app_pid=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^WIKIPEDIA The Free Encyclopedia$' |
  head -n 1) || fail "the main window did not appear"
poll focus_is "$main" || fail "the window manager did not give the main window the focus"

type_text $'== alpha ==\nfirst\n== beta ==\nsecond'
xdotool key ctrl+j
wait_for_dialog '見出し一覧'
type_text 'bet'
xdotool key Return
poll focus_is "$main" || fail "Enter did not give the main window the focus"
type_text 'MARK'

# Open again and closed with Esc: the keys go to the main window after it.
xdotool key ctrl+j
wait_for_dialog '見出し一覧'
xdotool key Escape
poll focus_is "$main" || fail "the focus did not come back after Esc"
type_text '!'

# Saved through the save dialog, which Ctrl+S opens for a text never saved.
printf '== alpha ==\r\nfirst\r\nMARK!== beta ==\r\nsecond' >"$work/expected.txt"
xdotool key ctrl+s
poll focus_is_not "$main" || fail "the save dialog did not take the focus"
xdotool key ctrl+a
xdotool type --delay 10 "$work/saved.txt"
xdotool key Return
poll file_has_size "$work/saved.txt" "$(stat -c %s "$work/expected.txt")" || fail "nothing saved"
cmp "$work/expected.txt" "$work/saved.txt" || fail "saved bytes differ: $(cat "$work/saved.txt")"
poll focus_is "$main" || fail "the focus did not come back after saving"

exit_without_saving
echo "passed"
