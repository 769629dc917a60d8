#!/usr/bin/env bash
# The real program under a window manager on a file of short lines around a
# paragraph of 1,500 Japanese characters (one line of the text), driven by
# X11 mouse and key events and read back through the X clipboard:
# - a triple click on a short line copies that line and its line break, and
#   one on the paragraph copies the whole paragraph and its line break, no
#   more and no less;
# - with word wrap off (Ctrl+Alt+W), Shift+End from the paragraph's start
#   selects the whole paragraph.
#
# Usage (under an X server, e.g. with_xvfb.sh): lines.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

main_is_sized() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)=')"
  [ "$WIDTH" -eq 900 ] && [ "$HEIGHT" -eq 520 ]
}
# Three clicks at X Y in the window. Clicks at one place soon after
# another would count as more clicks of the same series: each series has a
# place of its own.
triple_click() { # x y
  xdotool mousemove --window "$main" "$1" "$2" click --repeat 3 --delay 80 1
}
# The clipboard holds exactly the bytes of FILE.
clipboard_holds() { clipboard_text >"$work/copied" && cmp -s "$work/copied" "$1"; }
# The clipboard holds one of the short lines and its line break.
short_line_copied() {
  clipboard_text >"$work/copied" || return 1
  [ "$(wc -l <"$work/copied")" -eq 1 ] &&
    [ "$(tail -c 1 "$work/copied" | od -An -tx1 | tr -d ' ')" = 0a ] &&
    grep -qxF "$(cat "$work/copied")" "$work/short-lines"
}
copy_and_compare() { # file what
  xdotool key ctrl+c
  poll clipboard_holds "$1" ||
    fail "$2: copied $(wc -c <"$work/copied") bytes, ending $(tail -c 24 "$work/copied" | od -c), not $(wc -c <"$1")"
}

sentence='東京都の歴史は古く、江戸時代には幕府が置かれ、明治時代に東京と改められた。'
paragraph=''
while [ "${#paragraph}" -lt 1500 ]; do paragraph+=$sentence; done
paragraph=${paragraph:0:1500}
for i in $(seq 1 40); do printf '短い行その%dです。\n' "$i"; done >"$work/short-lines"
{
  cat "$work/short-lines"
  printf '%s\n' "$paragraph"
  printf '後の行です。\n最後の行です。\n'
} >"$work/article.utf8"
doc=$work/article.txt
iconv -f UTF-8 -t SHIFT_JIS "$work/article.utf8" | sed 's/$/\r/' >"$doc"
printf '%s\n' "$paragraph" >"$work/paragraph-line"
printf '%s' "$paragraph" >"$work/paragraph"

start_window_manager
start_app_with "$doc" '' "$doc"
xdotool windowsize "$main" 900 520
poll main_is_sized || fail "the window did not take the size asked for"

# The middle of the window is among the short lines at the top.
triple_click 450 260
xdotool key ctrl+c
poll short_line_copied || fail "a triple click on a short line copied: $(od -c "$work/copied" | head -5)"

# At the end of the text the paragraph fills the middle of the window.
xdotool key ctrl+End
triple_click 400 300
copy_and_compare "$work/paragraph-line" "a triple click on the paragraph"

# Without word wrap the paragraph is one row, three above the empty last
# line.
xdotool key ctrl+alt+w ctrl+End Up Up Up Home shift+End
copy_and_compare "$work/paragraph" "Shift+End from the paragraph's start"

# Nothing was changed: Exit asks nothing.
xdotool key alt+f
poll visible_windows_are 2 || fail "the File menu did not open"
xdotool key x
poll app_exited || fail "the program did not exit"
wait "$app_pid" || fail "the program exited with $?"
app_pid=""
echo "passed"
