#!/usr/bin/env bash
# Drives the real program in a real X server, with real key events, the way a
# person would: types a word, makes it bold and a level-2 heading by
# shortcut, saves it through the save dialog, compares the saved bytes, takes
# a screenshot with Japanese text and a menu open, and closes the window
# without saving.
#
# Usage (under an X server, e.g. xvfb-run): session.sh QUILLMARK OUTPUT_DIR
# OUTPUT_DIR receives screenshot.png, and failure.png when a step fails.
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
app_pid=""

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  import -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}

# Runs a condition up to 100 times, a tenth of a second apart.
poll() {
  local i
  for ((i = 0; i < 100; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

focused_window() { xdotool getwindowfocus 2>/dev/null || true; }
focus_is() { [ "$(focused_window)" = "$1" ]; }
focus_is_not() { local f; f=$(focused_window); [ -n "$f" ] && [ "$f" != "$1" ]; }
visible_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
visible_windows_are() { [ "$(visible_windows)" -eq "$1" ]; }
exited() {
  local pid comm state
  [ -e "/proc/$app_pid/stat" ] || return 0
  read -r pid comm state _ <"/proc/$app_pid/stat" || return 0
  [ "$state" = Z ]
}
file_has_size() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ]; }

"$app" &
app_pid=$!

main=$(timeout 20 xdotool search --sync --onlyvisible --name '^WIKIPEDIA The Free Encyclopedia$' |
  head -n 1) || fail "the main window did not appear"
timeout 10 xdotool windowfocus --sync "$main" || fail "the main window did not take the focus"

# Bold, then a level-2 heading around the bold word. Ctrl+A selects
# everything when not everything is selected.
xdotool type --delay 20 'abc'
xdotool key --delay 20 ctrl+a ctrl+b ctrl+a ctrl+2

# Save As, typing a full path into the dialog's file-name box.
saved=$work/saved.txt
xdotool key shift+ctrl+s
poll focus_is_not "$main" || fail "the save dialog did not take the focus"
dialog=$(focused_window)
echo "save dialog: $(xdotool getwindowname "$dialog")"
xdotool key ctrl+a
xdotool type --delay 10 "$saved"
xdotool key Return

printf "\r\n== '''abc''' ==\r\n" >"$work/expected.txt"
poll file_has_size "$saved" "$(stat -c %s "$work/expected.txt")" || fail "nothing saved to $saved"
cmp "$work/expected.txt" "$saved" || fail "saved bytes differ"
poll focus_is "$main" || timeout 10 xdotool windowfocus --sync "$main" ||
  fail "the focus did not come back to the main window"

# Japanese text, typed as Unicode key symbols, and the Tag menu open.
xdotool type --delay 20 "'''クイルマーク'''は、ウィキペディアの記事をウィキ記法で書くためのエディタです。"
xdotool key alt+t
poll visible_windows_are 2 || fail "the Tag menu did not open"
geometry=$(xdotool getwindowgeometry --shell "$main")
eval "$geometry"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/screenshot.png" ||
  fail "no screenshot"
xdotool key Escape Escape
poll visible_windows_are 1 || fail "the Tag menu did not close"

# File, Exit; the changes are not saved.
xdotool key alt+f
poll visible_windows_are 2 || fail "the File menu did not open"
xdotool key x
poll focus_is_not "$main" || fail "no unsaved-changes question"
echo "question: $(xdotool getwindowname "$(focused_window)")"
xdotool key n

poll exited || fail "the program did not exit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program exited with $status"
echo "passed"
