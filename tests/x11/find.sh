#!/usr/bin/env bash
# Find and replace as a person uses it on a desktop, under a window manager
# that activates new windows and hands the focus back when one closes: the
# test never moves the focus itself. Ctrl+F opens the dialog, a word typed
# and Enter find it in the main text area, Esc closes the dialog, and a
# marker typed then replaces the found word. The saved file shows it.
#
# Usage (under an X server, e.g. with_xvfb.sh): find.sh QUILLMARK OUTPUT_DIR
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

# The caret stays at the end: the search goes round to the first "two".
type_text 'one two three two'
xdotool key ctrl+f
poll focus_is_not "$main" || fail "the find dialog did not take the focus"
dialog=$(focused_window)
[ "$(xdotool getwindowname "$dialog")" = '検索と置換' ] ||
  fail "the focused window is not the find dialog: $(xdotool getwindowname "$dialog")"
type_text 'two'
xdotool key Return Escape
poll focus_is "$main" || fail "the focus did not come back to the main window"
type_text 'MARK'

# Saved through the save dialog, which Ctrl+S opens for a text never saved.
printf 'one MARK three two' >"$work/expected.txt"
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
