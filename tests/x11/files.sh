#!/usr/bin/env bash
# The real program under a window manager, on files as other programs and
# the system treat them, driven by X11 key events:
# - another program writes the opened file: Ctrl+S asks whether to
#   overwrite it; Enter answers No and the other program's bytes stay; Y
#   overwrites them;
# - the file size limit is lowered under the running program: Ctrl+S shows
#   the error box instead of ending the program, the file stays as it was,
#   and once the limit is lifted Ctrl+S saves the whole text;
# - a file named on the command line through symbolic links (relative link
#   targets with "..", a linked folder on the way, chains, ".." after a
#   linked folder): the caption shows the path as given, and Ctrl+S writes
#   the file that cat shows, not one that cleaning the path by text names;
# - a file with a zero byte: Ctrl+S asks before it cuts off the bytes after
#   it; No leaves the file as it was, Yes writes the text.
#
# Before each key the text area is clicked, as a person would, and the
# caret goes to the end of the text.
#
# Usage (under an X server, e.g. with_xvfb.sh): files.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# FILE holds exactly BYTES (with backslash escapes).
file_holds() { [ -f "$1" ] && [ "$(od -An -c "$1")" = "$(printf '%b' "$2" | od -An -c)" ]; }

# A popup of a closed dialog (the file-name completer) may still be up; a
# click outside it closes it. Then a click into the text area and Ctrl+End
# put the caret at the end of the text.
click_text_area() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)=')"
  if ! visible_windows_are 1; then
    xdotool mousemove --window "$main" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
    poll visible_windows_are 1 || fail "a popup stays up"
  fi
  xdotool mousemove --window "$main" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
  poll focus_is "$main" || fail "the main window did not take the focus"
  xdotool key ctrl+End
}

# Presses KEY in the main window, expects a box captioned CAPTION to take
# the focus, and answers it with ANSWER.
answer_box() { # key caption answer
  click_text_area
  xdotool key "$1"
  poll focus_is_not "$main" || fail "no box after $1"
  app_exited && fail "the program ended after $1"
  local caption
  caption=$(xdotool getwindowname "$(focused_window)")
  [ "$caption" = "$2" ] || fail "after $1 came \"$caption\", not \"$2\""
  xdotool key "$3"
  poll visible_windows_are 1 || fail "\"$2\" did not close"
}

start_window_manager
start_app

doc=$work/doc.txt
printf 'a\r\n' >"$doc"
xdotool key ctrl+o
poll focus_is_not "$main" || fail "the open dialog did not take the focus"
xdotool key ctrl+a
xdotool type --delay 10 "$doc"
xdotool key Return
poll caption_is "$doc" || fail "$doc was not opened"
click_text_area
type_text 'x'

printf 'other' >"$doc"
answer_box ctrl+s '確認' Return
file_holds "$doc" 'other' || fail "No overwrote the other program's file"
answer_box ctrl+s '確認' y
poll file_holds "$doc" 'a\r\nx' || fail "Yes did not save: $(od -c "$doc")"

# A text longer than the limit: the program must live through the failed
# write and keep every character.
prlimit --pid "$app_pid" --fsize=16: || fail "cannot lower the file size limit"
long=$(printf 'y%.0s' {1..30})
click_text_area
type_text "$long"
answer_box ctrl+s quillmark Return
app_exited && fail "the program died at the file size limit"
file_holds "$doc" 'a\r\nx' || fail "the failed save changed the file"
prlimit --pid "$app_pid" --fsize=unlimited: || fail "cannot lift the file size limit"
click_text_area
xdotool key ctrl+s
poll file_holds "$doc" "a\\r\\nx$long" || fail "the text did not survive"

click_text_area
exit_without_saving

# real/t.txt holds REAL and t.txt DECOY, beside real/sub/lnk.txt -> ../t.txt,
# alias -> real/sub, top.txt -> alias/../t.txt, chain.txt -> alias/lnk.txt.
links=$work/links
mkdir -p "$links/real/sub"
ln -s ../t.txt "$links/real/sub/lnk.txt"
ln -s real/sub "$links/alias"
ln -s alias/../t.txt "$links/top.txt"
ln -s alias/lnk.txt "$links/chain.txt"
for given in alias/lnk.txt alias/../t.txt top.txt chain.txt alias/../sub/lnk.txt; do
  printf 'REAL\r\n' >"$links/real/t.txt"
  printf 'DECOY\r\n' >"$links/t.txt"
  start_app_on "$links" "$given" "$(cd "$links" && pwd -P)/$given"
  click_text_area
  type_text 'X'
  xdotool key ctrl+s
  poll file_holds "$links/real/t.txt" 'REAL\r\nX' || fail "Ctrl+S after opening $given did not write real/t.txt"
  file_holds "$links/t.txt" 'DECOY\r\n' || fail "Ctrl+S after opening $given wrote t.txt"
  [ "$(stat -L -c %i "$links/$given")" = "$(stat -c %i "$links/real/t.txt")" ] ||
    fail "$given names another file after the save"
  poll caption_is "$(cd "$links" && pwd -P)/$given" || fail "the caption changed on save"
  exit_without_saving
done

# A zero byte ends the text that Open reads; Save asks before it writes the
# shorter text over the file, and No leaves every byte where it was.
cut=$work/cut.txt
printf 'ab\0cd\r\n' >"$cut"
start_app_on "$work" cut.txt "$cut"
click_text_area
type_text 'X'
answer_box ctrl+s '確認' Escape
file_holds "$cut" 'ab\0cd\r\n' || fail "Escape wrote over the file with a zero byte"
answer_box ctrl+s '確認' Return
file_holds "$cut" 'ab\0cd\r\n' || fail "Enter wrote over the file with a zero byte"
answer_box ctrl+s '確認' y
poll file_holds "$cut" 'abX' || fail "Yes did not save: $(od -c "$cut")"
exit_without_saving
echo "passed"
