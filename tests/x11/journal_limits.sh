#!/usr/bin/env bash
# The real program whose recovery journal cannot be written: under a file
# size limit (prlimit on the running program) and, where this user may
# mount one, on a full file system of its own. The window says so once, on
# standard error too; typing and pasting go on; once the limit is lifted or
# space is freed the journal catches up by itself, and after a kill -9
# everything comes back.
#
# Usage (under an X server, e.g. with_xvfb.sh): journal_limits.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

behind='編集内容の記録をディスクに書き込めません'
caught_up='編集内容の記録の書き込みが元に戻りました'
told() { grep -c -F -- "$1" "$work/stderr" || true; }
told_times() { [ "$(told "$1")" -eq "$2" ]; }

# Pasted from another program: 3,000 characters, 6,000 bytes in the
# journal, more than either limit lets it write.
pasted=$(printf 'p%.0s' {1..3000})
put_on_clipboard() {
  printf '%s' "$pasted" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  extra_pids+=($!)
  poll clipboard_is "$pasted" || fail "xclip did not take the clipboard"
}

# The program, its standard error kept; a first key so that its journal
# exists.
start_with_journal() {
  : >"$work/stderr"
  start_focused sh -c 'exec "$0" 2>>"$1"' "$app" "$work/stderr"
  type_text 'start '
  poll journal_holds 'start' || fail "nothing journaled"
}

# Pastes and types while LIMIT holds, then runs LIFT and types on: the
# notice came once, and the journal has all of it after the lift.
paste_while_limited() { # lift...
  xdotool key ctrl+v
  type_text ' typed'
  poll told_times "$behind" 1 || fail "no notice that the journal cannot write"
  app_exited && fail "the program ended"
  type_text ' more'
  "$@"
  type_text ' after'
  poll told_times "$caught_up" 1 || fail "the journal did not catch up"
  told_times "$behind" 1 || fail "the notice came $(told "$behind") times"
  # What one command inserts is in one record.
  poll journal_holds "$pasted" || fail "the journal lacks the pasted text"
  poll journal_holds 'after' || fail "the journal lacks what was typed"
}

# Killed and started again: all of it comes back.
kill_and_restore() {
  kill -9 "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  start_instance
  answer_question y
  printf 'start %s typed more after' "$pasted" >"$work/expected"
  save_as "$work/restored.txt" "$work/restored.txt" "$work/expected"
  same_bytes "$work/restored.txt" "$work/expected" || fail "the restored text differs"
  rm "$work/restored.txt"
  exit_without_saving
}

start_window_manager
put_on_clipboard

# A file size limit, lowered on the running program and lifted again.
start_with_journal
prlimit --pid "$app_pid" --fsize=2000: || fail "cannot lower the file size limit"
paste_while_limited prlimit --pid "$app_pid" --fsize=unlimited:
kill_and_restore

# A full file system under the journals, where one can be mounted.
journal_fs="$XDG_DATA_HOME"
mkdir -p "$journal_fs"
if ! mount -t tmpfs -o size=256k,mode=0700 tmpfs "$journal_fs" 2>/dev/null; then
  echo "no tmpfs can be mounted here: the full file system is not tried"
  echo "passed"
  exit 0
fi
trap 'stop_process "$app_pid"; umount "$journal_fs"; cleanup' EXIT
start_with_journal
dd if=/dev/zero of="$journal_fs/filler" bs=4k 2>/dev/null || true
paste_while_limited rm "$journal_fs/filler"
kill_and_restore
echo "passed"
