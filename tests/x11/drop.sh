#!/usr/bin/env bash
# Files reach the real program from the desktop, under a real window
# manager, the way a person hands them over:
#  - named on the command line: a file that cannot be opened gives Open's
#    error box over the window, then the window has the focus;
#  - dragged from another program (dragsource, standing in for a file
#    manager) and dropped on the main text area, a holding area or the menu
#    bar: Open runs for the first file, the unsaved-changes question first,
#    answered Yes, No and Esc; the drop is taken as a copy, never a move;
#    a UTF-8 file dropped is saved as UTF-8;
#  - text dragged from another program, or inside the window, is refused.
# The drags go through the X server (XDND), moved by xdotool. What the
# window holds is read from its caption and from what Ctrl+S writes.
#
# Usage (under an X server and a D-Bus session bus, e.g.
# with_xvfb.sh dbus-run-session --): drop.sh QUILLMARK DRAGSOURCE OUTPUT_DIR
# OUTPUT_DIR receives failure.png when a step fails.
set -euo pipefail

app=$1
dragsource=$2
out=$3
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# A home of the test's own: nothing of the user's desktop reaches the program.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

files=$work/files
mkdir -p "$files"
printf 'a\r\n' >"$files/a.txt"
printf 'b\r\n' >"$files/b.txt"
c="$files/記事 c.txt"
printf '日本\r\n' | iconv -f UTF-8 -t CP932 >"$c"
u="$files/utf8.txt"

initial_caption='WIKIPEDIA The Free Encyclopedia'
start_window_manager

# Whether FILE holds TEXT (a printf format, "\r\n" for a line break) in
# code page 932.
has_bytes() { # file text
  # shellcheck disable=SC2059
  printf "$2" | iconv -f UTF-8 -t CP932 | cmp -s - "$1"
}

# Window geometry in screen pixels, the frame left out: gx gy gw gh.
geometry() {
  local info
  info=$(xwininfo -id "$1")
  gx=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
  gy=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
  gw=$(awk '/Width:/ { print $NF }' <<<"$info")
  gh=$(awk '/Height:/ { print $NF }' <<<"$info")
}

# Points in the main window: its client area is 611 x 617 under the menu
# bar, the top holding area 25 high, the bottom one 26.
place() { # memo1 | memo2 | menubar | text-start | memo1-end: sets px py
  geometry "$main"
  local bar=$((gh - 617))
  case $1 in
  memo1) px=$((gx + gw / 2)) py=$((gy + gh / 2)) ;;
  memo2) px=$((gx + gw / 2)) py=$((gy + bar + 12)) ;;
  menubar) px=$((gx + gw - 15)) py=$((gy + bar / 2)) ;; # right of the last menu
  text-start) px=$((gx + 8)) py=$((gy + bar + 25 + 17)) ;; # the first character
  memo1-end) px=$((gx + gw / 2)) py=$((gy + gh - 80)) ;; # below the text
  esac
}

source_pid=""
drag_log=$work/drag.log
log_has() { grep -qxF -- "$1" "$drag_log"; }
# Starts a fresh drag source with ARGUMENTS (files, or --text TEXT); stops
# the one before, once the program has fetched what it dropped.
start_source() {
  if [ -n "$source_pid" ]; then stop_process "$source_pid"; fi
  "$dragsource" "$@" >"$drag_log" 2>>"$work/dragsource.log" &
  source_pid=$!
  extra_pids+=("$source_pid")
  poll window_of_source >/dev/null || fail "the drag source did not appear"
  source_window=$(window_of_source)
}
window_of_source() { xdotool search --onlyvisible --pid "$source_pid" 2>/dev/null | head -n 1 | grep .; }

# Drags what the drag source carries onto PLACE in the main window. The
# source takes its own drag first, so the test knows the drag is under way;
# over the main window it must be ANSWER ("accepted copy" or "refused"),
# and the drop then ends as OUTCOME ("done copy" or "done ignore").
drag_to() { # place answer outcome source-arguments...
  local where=$1 answer=$2 outcome=$3
  shift 3
  start_source "$@"
  geometry "$source_window"
  local sx=$((gx + gw / 2)) sy=$((gy + gh / 2))
  xdotool mousemove "$sx" "$sy" mousedown 1 mousemove $((sx + 20)) "$sy"
  poll log_has 'accepted move' || fail "no drag started: $(cat "$drag_log")"
  place "$where"
  xdotool mousemove "$px" "$py"
  poll log_has "$answer" || fail "over $where the drag was not $answer: $(cat "$drag_log")"
  xdotool mouseup 1
  poll log_has "$outcome" || fail "the drop did not end as $outcome: $(cat "$drag_log")"
}

# The unsaved-changes question is up with the focus; KEY answers it, and the
# focus goes back to the main window.
answer_question() { # key
  poll focus_is_named '確認' || fail "no unsaved-changes question"
  xdotool key "$1"
  poll focus_is "$main" || fail "the main window did not get the focus back"
}

# A click on the menu bar right of its menus brings the window forward, as
# a person does after working in another window; the caret stays.
click_window() {
  place menubar
  xdotool mousemove "$px" "$py" click 1
  poll focus_is "$main" || fail "the main window did not take the focus"
}

save_and_expect() { # file expected-bytes
  xdotool key ctrl+s
  poll has_bytes "$1" "$2" || fail "$(basename "$1") holds $(od -An -c "$1"), not $2"
}

# Closes the window, which holds no unsaved changes.
quit_app() {
  xdotool key alt+F4
  poll app_exited || fail "the program did not exit"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program exited with $status"
}

echo "a file that cannot be opened, on the command line"
start_app_with "$initial_caption" quillmark "$files/missing.txt"
xdotool key Return
poll focus_is "$main" || fail "the fresh window did not get the focus after the error box"
caption_is "$initial_caption" || fail "the caption changed"
quit_app

echo "a file on the command line, then files dropped on the text"
start_app_with "$files/a.txt" '' "$files/a.txt"
xdotool type 1
drag_to memo1 'accepted copy' 'done copy' "$files/b.txt"
answer_question y
poll caption_is "$files/b.txt" || fail "Yes: the dropped file was not opened"
has_bytes "$files/a.txt" '1a\r\n' || fail "Yes: the changes were not saved first"

xdotool type 2
drag_to memo1 'accepted copy' 'done copy' "$files/a.txt"
answer_question n
poll caption_is "$files/a.txt" || fail "No: the dropped file was not opened"
has_bytes "$files/b.txt" 'b\r\n' || fail "No: the changes were saved"

xdotool type 3
drag_to memo1 'accepted copy' 'done copy' "$c"
answer_question Escape
caption_is "$files/a.txt" || fail "Esc: a file was opened"
save_and_expect "$files/a.txt" '31a\r\n'

echo "text and moves are refused"
drag_to memo1 refused 'done ignore' --text dropped
drag_to memo2 refused 'done ignore' --text dropped
# A file manager removes a file it moved.
drag_to memo1 refused 'done ignore' --move "$files/b.txt"
click_window
caption_is "$files/a.txt" || fail "a refused drop opened a file"
xdotool type 4
save_and_expect "$files/a.txt" '341a\r\n'

echo "text dragged inside the window is refused"
# First, that pressing on the selection and moving starts a drag at all:
# the drag source takes the text.
start_source
click_window
xdotool key ctrl+a
place text-start
xdotool mousemove "$px" "$py" mousedown 1 mousemove $((px + 20)) $((py + 20))
geometry "$source_window"
xdotool mousemove $((gx + gw / 2)) $((gy + gh / 2))
poll log_has entered || fail "no drag from the text area"
xdotool mouseup 1
poll log_has 'received 341a\n' || fail "the drag source did not get the text: $(cat "$drag_log")"
# Then the same drag dropped lower in the text area changes nothing.
xdotool key ctrl+a
place text-start
xdotool mousemove "$px" "$py" mousedown 1 mousemove $((px + 20)) $((py + 20))
place memo1-end
xdotool mousemove "$px" "$py" mouseup 1
xdotool key ctrl+Home
xdotool type 5
save_and_expect "$files/a.txt" '5341a\r\n'

echo "several files dropped on the menu bar and on a holding area"
drag_to menubar 'accepted copy' 'done copy' "$c" "$files/b.txt"
answer_question n
poll caption_is "$c" || fail "the first of several files was not opened"
xdotool type 6
save_and_expect "$c" '6日本\r\n'
# A UTF-8 file opens as UTF-8 and is saved as UTF-8. (Saving leaves the
# document modified: the drop after it asks.)
printf '日本語\n' >"$u"
drag_to memo1 'accepted copy' 'done copy' "$u"
answer_question n
poll caption_is "$u" || fail "the dropped UTF-8 file was not opened"
xdotool type 7
xdotool key ctrl+s
utf8_saved() { printf '7日本語\n' | cmp -s - "$u"; }
poll utf8_saved || fail "utf8.txt holds $(od -An -c "$u"), not 7日本語 as UTF-8 with LF"
drag_to memo2 'accepted copy' 'done copy' "$files/b.txt"
answer_question n
poll caption_is "$files/b.txt" || fail "a file dropped on a holding area was not opened"

quit_app
echo "passed"
