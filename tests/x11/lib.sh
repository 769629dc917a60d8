# Shared by the X11 sessions: a window manager, starting the real program,
# waiting for its windows and dialogs, typing into them, reading back through
# the clipboard, saving through the save dialog and closing without saving,
# all by X11 key events. The keyboard focus is never moved by hand once the
# program runs: the window manager and the program give it where it goes.
# Every wait is a bounded poll.
#
# The including script sets: app (the program), out (where failure.png goes),
# work (a temporary directory, removed on exit).

app_pid=""
extra_pids=()

# The program keeps its recovery journals in the user's data folder: each
# session has one of its own, so that no test finds another's journals, or
# the user's, and none waits on the question that offers them.
export XDG_DATA_HOME="$work/data"

# Gone, or a zombie waiting for us to collect it.
process_ended() {
  local pid comm state
  [ -e "/proc/$1/stat" ] || return 0
  read -r pid comm state _ <"/proc/$1/stat" || return 0
  [ "$state" = Z ]
}

# Asks a process of ours to end, and makes sure it has within ten seconds.
stop_process() {
  local i
  kill "$1" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do
    process_ended "$1" && break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

cleanup() {
  local pid
  for pid in "$app_pid" "${extra_pids[@]}"; do
    if [ -n "$pid" ]; then stop_process "$pid"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  import -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}

# Runs a condition every tenth of a second until it holds, for up to 30
# seconds: generous, as other work may load the machine.
poll() { poll_for 30 "$@"; }

# The same for up to SECONDS.
poll_for() { # seconds condition...
  local i tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

focused_window() { xdotool getwindowfocus 2>/dev/null || true; }
focused_title() { xdotool getwindowname "$(focused_window)" 2>/dev/null || true; }
# Whether the main window's caption is CAPTION.
caption_is() { [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "$1" ]; }
focused_title_is() { [ "$(focused_title)" = "$1" ]; }
focus_is() { [ "$(focused_window)" = "$1" ]; }
focus_is_not() {
  local f
  f=$(focused_window)
  [ -n "$f" ] && [ "$f" != "$1" ]
}
visible_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
visible_windows_are() { [ "$(visible_windows)" -eq "$1" ]; }
file_has_size() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ]; }
app_exited() { process_ended "$app_pid"; }

# Types TEXT, which may hold any characters; a newline is the Return key.
# DELAY: milliseconds between keys (20 unless given; a person types a file
# name at about 100).
# Left to itself, xdotool binds a character missing from the keyboard map to
# a spare key for just that key press and unbinds it at once, and a program
# that reads the map only after that loses the character. So each such
# character first gets a key of its own (free keys, then the rarely present
# multimedia keys) for the rest of the session.
declare -A bound_keys=()
spare_keys=()
type_text() {
  local text=$1 delay=${2:-20} i c code next
  local -a bindings=()
  if ((${#spare_keys[@]} == 0)); then
    mapfile -t spare_keys < <(xmodmap -pke | awk 'NF == 3 || $2 >= 150 { print $2 }')
  fi
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    code=$(printf '%d' "'$c")
    if ((code > 127)) && [ -z "${bound_keys[$c]:-}" ]; then
      next=${#bound_keys[@]}
      ((next < ${#spare_keys[@]})) || fail "no spare key left for $c"
      bound_keys[$c]=${spare_keys[next]}
      bindings+=(-e "keycode ${spare_keys[next]} = $(printf 'U%04X' "$code")")
    fi
  done
  if ((${#bindings[@]} > 0)); then
    xmodmap "${bindings[@]}" || fail "could not bind the characters to keys"
  fi
  # xdotool would type a newline as Linefeed, which no text field takes.
  local -a lines=()
  mapfile -t lines <<<"$text"
  for ((i = 0; i < ${#lines[@]}; i++)); do
    ((i == 0)) || xdotool key Return
    [ -z "${lines[i]}" ] || xdotool type --delay "$delay" "${lines[i]}"
  done
}

# Starts openbox on this display, as a desktop session has a window manager:
# it activates new windows and hands the focus back when a dialog closes.
# Stopped with the other helpers on exit. Call it before start_app.
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  extra_pids+=($!)
  poll window_manager_running || fail "the window manager did not start: $(cat "$work/openbox.log")"
}

# Starts the program (with ARGUMENTS, if any) and waits until its window
# appears and the window manager gives it the keyboard focus; sets main.
# (xdotool search gives up on the whole search when any window it looks at
# goes away meanwhile, which the window manager's and the input method's own
# windows do; so each look is repeated.)
main_window_shown() {
  main=$(xdotool search --onlyvisible --name '^WIKIPEDIA The Free Encyclopedia$' 2>/dev/null |
    head -n 1)
  [ -n "$main" ]
}
start_app() {
  "$app" "$@" &
  app_pid=$!
  poll_for 60 main_window_shown || fail "the main window did not appear"
  poll focus_is "$main" || fail "the main window did not get the focus"
}

window_named() { # name: the program's visible window of that name
  local w
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
focus_is_named() { [ "$(xdotool getwindowname "$(focused_window)" 2>/dev/null)" = "$1" ]; }

# Starts the program with ARGUMENTS; sets main once its window is up with
# the caption CAPTION, and waits until the window manager has given it the
# focus (or a box over it, with the caption BOX).
start_app_with() { # caption box arguments...
  local caption=$1 box=$2
  shift 2
  "$app" "$@" 2>>"$work/app.log" &
  app_pid=$!
  poll window_named "$caption" >/dev/null || fail "the main window did not appear as $caption"
  main=$(window_named "$caption")
  poll focus_is_named "${box:-$caption}" || fail "${box:-the main window} did not take the focus"
}

# Sets main to the program's window captioned CAPTION, if it shows.
main_window_captioned() { # caption
  main=$(window_named "$1")
}

# Starts the program in FOLDER with the argument FILE and waits until its
# window shows CAPTION and has the keyboard focus; sets main.
start_app_on() { # folder file caption
  (cd "$1" && exec "$app" "$2") &
  app_pid=$!
  poll_for 60 main_window_captioned "$3" || fail "no window captioned $3 after opening $2 in $1"
  poll focus_is "$main" || fail "the main window did not get the focus"
}

# Waits until a dialog or box captioned TITLE has the keyboard focus; sets
# dialog to its window.
wait_for_dialog() { # title
  poll focused_title_is "$1" || fail "no dialog \"$1\" took the focus (focus: \"$(focused_title)\")"
  dialog=$(focused_window)
}

# Waits until the main window has the keyboard focus back and no other
# window of the program (a dialog, a popup left over) is on screen.
wait_for_main() {
  poll focus_is "$main" || fail "the main window did not get the focus back (focus: \"$(focused_title)\")"
  poll visible_windows_are 1 || fail "a window of the program is still on screen"
}

# The text on the clipboard, as the program put it there.
clipboard_text() { timeout 10 xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [ "$(clipboard_text)" = "$1" ]; }

# The outer rectangle of WINDOW, its window manager's frame included, as
# "x y width height".
frame_of() { # window
  local x y w h left right top bottom
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "x=" $NF }
    /Absolute upper-left Y/ { print "y=" $NF } /Width:/ { print "w=" $NF } /Height:/ { print "h=" $NF }')"
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# Whether WINDOW, frame included, sits in the middle of the screen, give or
# take three pixels (the program knows the frame of a new window only from
# its main window's).
centred_on_screen() { # window
  local fx fy fw fh sw sh
  read -r fx fy fw fh < <(frame_of "$1")
  read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
  local dx=$((2 * fx + fw - sw)) dy=$((2 * fy + fh - sh))
  ((dx >= -6 && dx <= 6 && dy >= -6 && dy <= 6))
}

# Types NAME into the file-name box of the file dialog that has the focus,
# over what it holds, at a person's speed, and presses Return.
choose_file() { # name
  xdotool key ctrl+a
  type_text "$1" 100
  xdotool key Return
}

# Save As by Shift+Ctrl+S, typing NAME (a full path, or one relative to the
# folder the dialog shows first) into the dialog's file-name box; waits until
# PATH has as many bytes as EXPECTED_FILE and the main window has the focus
# back.
save_as() { # name path expected_file
  xdotool key shift+ctrl+s
  wait_for_dialog "名前を付けて保存"
  choose_file "$1"
  poll file_has_size "$2" "$(stat -c %s "$3")" || fail "nothing saved to $2"
  wait_for_main
}

# File, Exit, answering No to the unsaved-changes question; the program must
# end with status 0.
exit_without_saving() {
  xdotool key alt+f
  poll visible_windows_are 2 || fail "the File menu did not open"
  xdotool key x
  wait_for_dialog "確認"
  xdotool key n
  poll app_exited || fail "the program did not exit"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program exited with $status"
}

# The recovery journals, and starting instances that may find some: shared
# by the sessions that kill the program and start it again.
initial='WIKIPEDIA The Free Encyclopedia'

journals() { find "$XDG_DATA_HOME" -name '*.journal' -printf '%f\n' 2>/dev/null | sort; }
journal_count_is() { [ "$(journals | wc -l)" -eq "$1" ]; }
# The journals hold text as UTF-16: its ASCII letters read as ASCII once
# the zero bytes are gone. Typed text may be split between two records;
# what one command inserts is in one.
journal_holds() {
  local f
  for f in $(find "$XDG_DATA_HOME" -name '*.journal'); do
    tr -d '\000' <"$f" | grep -qF -- "$1" && return 0
  done
  return 1
}
question_up() { [ "$(xdotool getwindowname "$(focused_window)" 2>/dev/null)" = "確認" ]; }
same_bytes() { cmp -s "$1" "$2"; }

# Starts an instance; sets app_pid and main (its window), without taking
# the focus from a question it may show. ARGUMENTS, when given, run the
# program (env, say).
# A search can fail while the program makes and drops windows: polled.
find_main() {
  main=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "^$initial\$" 2>/dev/null |
    head -n 1)
  [ -n "$main" ]
}
start_instance() {
  "$@" "$app" &
  app_pid=$!
  poll find_main || fail "the main window did not appear"
}

# The window manager gives a new window the focus, as on a desktop.
start_focused() {
  start_instance "$@"
  poll focus_is "$main" || fail "the main window did not get the focus"
}

answer_question() { # key
  poll question_up || fail "no question about the left-over work"
  echo "question: $(xdotool getwindowname "$(focused_window)")"
  xdotool key "$1"
  poll visible_windows_are 1 || fail "the question did not close"
  wait_for_main
}
