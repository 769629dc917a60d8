# Shared by the X11 sessions: starting the real program, waiting for its
# windows, saving through the save dialog and closing without saving, all by
# X11 key events. Every wait is a bounded poll.
#
# The including script sets: app (the program), out (where failure.png goes),
# work (a temporary directory, removed on exit).

app_pid=""
extra_pids=()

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
# Left to itself, xdotool binds a character missing from the keyboard map to
# a spare key for just that key press and unbinds it at once, and a program
# that reads the map only after that loses the character. So each such
# character first gets a key of its own (free keys, then the rarely present
# multimedia keys) for the rest of the session.
declare -A bound_keys=()
spare_keys=()
type_text() {
  local text=$1 i c code next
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
    [ -z "${lines[i]}" ] || xdotool type --delay 20 "${lines[i]}"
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

# Starts the program and gives its window the keyboard focus; sets main.
start_app() {
  "$app" &
  app_pid=$!
  main=$(timeout 20 xdotool search --sync --onlyvisible --name '^WIKIPEDIA The Free Encyclopedia$' |
    head -n 1) || fail "the main window did not appear"
  timeout 10 xdotool windowfocus --sync "$main" || fail "the main window did not take the focus"
}

# Save As by Shift+Ctrl+S, typing NAME (a full path, or one relative to the
# folder the dialog shows first) into the dialog's file-name box; waits until
# PATH has as many bytes as EXPECTED_FILE.
save_as() { # name path expected_file
  xdotool key shift+ctrl+s
  poll focus_is_not "$main" || fail "the save dialog did not take the focus"
  echo "save dialog: $(xdotool getwindowname "$(focused_window)")"
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Return
  poll file_has_size "$2" "$(stat -c %s "$3")" || fail "nothing saved to $2"
  # With no window manager nobody hands the focus back to the main window
  # when the dialog goes; the person clicks into it.
  poll visible_windows_are 1 || fail "the save dialog did not close"
  timeout 10 xdotool windowfocus --sync "$main" ||
    fail "the main window did not take the focus back"
}

# File, Exit, answering No to the unsaved-changes question; the program must
# end with status 0.
exit_without_saving() {
  xdotool key alt+f
  poll visible_windows_are 2 || fail "the File menu did not open"
  xdotool key x
  poll focus_is_not "$main" || fail "no unsaved-changes question"
  echo "question: $(xdotool getwindowname "$(focused_window)")"
  xdotool key n
  poll app_exited || fail "the program did not exit"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program exited with $status"
}
