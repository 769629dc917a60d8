# Shared by the X11 sessions: starting the real program, waiting for its
# windows, saving through the save dialog and closing without saving, all by
# X11 key events. Every wait is a bounded poll.
#
# The including script sets: app (the program), out (where failure.png goes),
# work (a temporary directory, removed on exit).

app_pid=""
extra_pids=()

cleanup() {
  local pid
  for pid in "$app_pid" "${extra_pids[@]}"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
    fi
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
# Gone, or a zombie waiting for us.
app_exited() {
  local pid comm state
  [ -e "/proc/$app_pid/stat" ] || return 0
  read -r pid comm state _ <"/proc/$app_pid/stat" || return 0
  [ "$state" = Z ]
}

# Starts the program and gives its window the keyboard focus; sets main.
start_app() {
  "$app" &
  app_pid=$!
  main=$(timeout 20 xdotool search --sync --onlyvisible --name '^WIKIPEDIA The Free Encyclopedia$' |
    head -n 1) || fail "the main window did not appear"
  timeout 10 xdotool windowfocus --sync "$main" || fail "the main window did not take the focus"
}

# Save As by Shift+Ctrl+S, typing the full path into the dialog's file-name
# box; waits until the file has as many bytes as EXPECTED_FILE.
save_as() { # path expected_file
  xdotool key shift+ctrl+s
  poll focus_is_not "$main" || fail "the save dialog did not take the focus"
  echo "save dialog: $(xdotool getwindowname "$(focused_window)")"
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Return
  poll file_has_size "$1" "$(stat -c %s "$2")" || fail "nothing saved to $1"
  poll focus_is "$main" || timeout 10 xdotool windowfocus --sync "$main" ||
    fail "the focus did not come back to the main window"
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
