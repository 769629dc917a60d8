#!/usr/bin/env bash
# A long Open on a desktop, under a window manager; the test never moves the
# focus itself. The progress dialog takes the keyboard; Esc cancels the open
# and leaves the old text and caption as they were, with the keyboard back in
# the text area; left alone, the open finishes and typing goes on in the new
# text at once.
#
# Usage (under an X server, e.g. with_xvfb.sh): progress.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# Some 160 MB of Japanese lines: seconds to open, well past the second after
# which the progress dialog shows, so that the window manager has time to
# give it the keyboard even on a busy machine (80 MB left it less than a
# second, which a parallel test run once used up).
line='日本語の記事の本文です。[[リンク]]と太字を含む行'
printf '%s' "$line" | iconv -f UTF-8 -t CP932 >"$work/line"
# (yes ends on the broken pipe when head has enough.)
{ yes "$(cat "$work/line")" || true; } | head -c 160000000 >"$work/big.txt"
# The progress dialog is captioned with the program's name.
progress=$(basename "$app")

# Ctrl+O over a changed text: No to the question, then the file chosen in
# the open dialog, until the progress dialog has the keyboard.
open_big_file() {
  xdotool key ctrl+o
  wait_for_dialog "確認"
  xdotool key n
  wait_for_dialog "開く"
  choose_file "$work/big.txt"
  wait_for_dialog "$progress"
}

start_window_manager
start_app
initial=$(xdotool getwindowname "$main")
type_text 'keep'

open_big_file
xdotool key Escape
wait_for_main
[ "$(xdotool getwindowname "$main")" = "$initial" ] ||
  fail "the caption changed: $(xdotool getwindowname "$main")"
# The first key after the dialog goes to the text area, at its caret.
type_text 'X'
xdotool key ctrl+a ctrl+c
poll clipboard_is 'keepX' || fail "the text after cancelling: \"$(clipboard_text | head -c 80)\""

open_big_file
poll caption_is "$work/big.txt" || fail "the file did not open: $(xdotool getwindowname "$main")"
wait_for_main
type_text 'Z'
xdotool key ctrl+Home shift+End ctrl+c
poll clipboard_is "Z$line" || fail "the first line after opening: \"$(clipboard_text | head -c 80)\""

exit_without_saving
echo "passed"
