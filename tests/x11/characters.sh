#!/usr/bin/env bash
# Characters whose bytes are not plain, driven through the real program under
# a window manager with X11 key events and the real X clipboard:
# - a character Shift-JIS cannot hold asks at Save whether to write it as a
#   numeric character reference: Esc writes nothing, Y writes the reference;
# - a private-range character pasted from another program (xclip) is no raw
#   byte but a character like any other, written as a reference;
# - a file's raw bytes and two-code characters, copied and pasted through the
#   X clipboard inside the program, are saved as the very same bytes.
# Each part starts the program afresh and ends it by killing it.
#
# Usage (under an X server, e.g. with_xvfb.sh): characters.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

question_is_up() { [ "$(xdotool getwindowname "$(focused_window)" 2>/dev/null)" = "確認" ]; }
question_is_gone() { ! question_is_up && visible_windows_are 1; }
same_bytes() { [ -f "$2" ] && cmp -s "$1" "$2"; }
main_has_focus() { focus_is "$main"; }

# Types NAME into the file dialog that has just opened and presses Return.
# The dialogs show the current folder first, so a bare name does: a typed
# "/" would open the file-name completion list.
choose_file() {
  poll focus_is_not "$main" || fail "no file dialog took the focus"
  xdotool type --delay 20 "$1"
  xdotool key Return
}

end_app() {
  stop_process "$app_pid"
  app_pid=""
  # Killed, the program leaves its recovery journal, which the next start
  # would offer back; each part starts afresh.
  rm -rf "$XDG_DATA_HOME"
}

cd "$work"
start_window_manager

# Starts the program, types "a–", saves as dash.txt and answers the question
# with KEY.
save_dash_answering() {
  echo "question answered by $1"
  start_app
  type_text 'a–'
  xdotool key ctrl+s
  choose_file dash.txt
  poll question_is_up || fail "no question about the character Shift-JIS cannot hold"
  xdotool key "$1"
}

# Esc answers No: nothing is written.
save_dash_answering Escape
poll question_is_gone || fail "the question did not close"
[ ! -e dash.txt ] || fail "No to the question wrote a file"
end_app

# Y: the reference.
save_dash_answering y
printf 'a&#8211;' >expected-dash.txt
poll same_bytes expected-dash.txt dash.txt || fail "the reference was not written"
end_app

# Another program puts U+F70A, the program's stand-in for a raw LF, on the
# clipboard. Pasted, it is a character Shift-JIS cannot hold.
printf 'x\xef\x9c\x8ay' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
extra_pids+=($!)
clipboard_is_set() { [ "$(xclip -o -selection clipboard 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 78ef9c8a79 ]; }
poll clipboard_is_set || fail "xclip did not take the clipboard"
echo "pasted from another program"
start_app
xdotool key ctrl+v
xdotool key ctrl+s
choose_file foreign.txt
poll question_is_up || fail "no question about the pasted character"
xdotool key y
printf 'x&#63242;y' >expected-foreign.txt
poll same_bytes expected-foreign.txt foreign.txt || fail "the pasted character became a raw byte"
end_app

# Raw bytes 0x80 and 0xFD and 纊 from its other code ED 40, copied and
# pasted after themselves through the X clipboard, which the program owns.
printf 'a\x80b\xed\x40c\xfd' >raw.txt
echo "raw bytes through the clipboard"
start_app
xdotool key ctrl+o
choose_file raw.txt
opened() { [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "$work/raw.txt" ]; }
poll opened || fail "the file was not opened"
poll main_has_focus || fail "the main window did not get the keyboard back"
xdotool key ctrl+a ctrl+c End ctrl+v shift+ctrl+s
choose_file copied.txt
printf 'a\x80b\xed\x40c\xfda\x80b\xed\x40c\xfd' >expected-copied.txt
poll same_bytes expected-copied.txt copied.txt || fail "copied raw bytes saved differently"
end_app

echo "passed"
