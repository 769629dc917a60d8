#!/usr/bin/env bash
# The outline window as a person uses it on a desktop, under a window
# manager that activates new windows and hands the focus back when one
# closes: the test never moves the focus itself. Ctrl+J opens the window,
# letters typed filter the headings, Enter jumps to the one left, and the
# next keys typed land at the start of its line. Esc closes the window and
# the main window has the keyboard again. The file saved through Save As
# shows where the keys went.
#
# Usage (under an X server, e.g. with_xvfb.sh): outline.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

start_window_manager
start_app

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

printf '== alpha ==\r\nfirst\r\nMARK!== beta ==\r\nsecond' >"$work/expected.txt"
save_as "$work/saved.txt" "$work/saved.txt" "$work/expected.txt"
cmp "$work/expected.txt" "$work/saved.txt" || fail "saved bytes differ: $(cat "$work/saved.txt")"

exit_without_saving
echo "passed"
