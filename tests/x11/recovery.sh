#!/usr/bin/env bash
# The real program killed with SIGKILL, as a crash or a power cut ends it,
# and started again: it offers back what was typed, in all three areas, and
# Yes restores it exactly, raw bytes of an opened file included (a Save then
# writes what the killed program would have written); No discards it. Two
# instances running at once never offer each other's work, and a clean exit
# leaves no journal behind.
#
# Usage (under an X server, e.g. with_xvfb.sh): recovery.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

kill_app() {
  kill -9 "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# Open by Ctrl+O, typing PATH into the dialog's file-name box.
open_file() {
  xdotool key ctrl+o
  wait_for_dialog "開く"
  choose_file "$1"
  poll caption_is "$1" || fail "the file did not open"
  wait_for_main
}

start_window_manager

# --- A new document: markup in the main area, text in both holding areas.
start_focused
type_text 'Quillmark'
xdotool key --delay 20 shift+Home ctrl+b Return
type_text '日本語の記事'
xdotool key ctrl+2
xdotool key Tab
type_text '[[リンク]]'
xdotool key Tab
type_text '{{stub}}'
xdotool key shift+Tab shift+Tab
# Bold with nothing selected, last: once its marks are in the journal, all
# that came before is too.
xdotool key ctrl+b
poll journal_holds "''''''" || fail "nothing journaled"
kill_app
journal_count_is 1 || fail "the killed program left $(journals | wc -l) journals"
left=$(journals)

{
  printf "'''Quillmark'''\r\n"
  printf '日本語の記事' | iconv -f UTF-8 -t CP932
  printf "\r\n==  ==\r\n''''''"
} >"$work/memo1.expected"
printf '[[リンク]]' | iconv -f UTF-8 -t CP932 >"$work/memo2.expected"
printf '{{stub}}' >"$work/memo3.expected"

start_instance
answer_question y
caption_is "$initial" || fail "caption: $(xdotool getwindowname "$main")"
[ "$(journals)" = "$left" ] || fail "the restored journal is not the one that goes on"
# Each text saved through Memo1: the document itself, then each holding
# area pasted over the whole of it.
save_as "$work/memo1.txt" "$work/memo1.txt" "$work/memo1.expected"
same_bytes "$work/memo1.txt" "$work/memo1.expected" || fail "the document differs"
xdotool key ctrl+a shift+ctrl+v
save_as "$work/memo2.txt" "$work/memo2.txt" "$work/memo2.expected"
same_bytes "$work/memo2.txt" "$work/memo2.expected" || fail "the top holding area differs"
xdotool key ctrl+a ctrl+alt+v
save_as "$work/memo3.txt" "$work/memo3.txt" "$work/memo3.expected"
same_bytes "$work/memo3.txt" "$work/memo3.expected" || fail "the bottom holding area differs"
kill_app

# Killed again with the holding areas full: offered again; No discards it.
start_instance
answer_question n
journal_count_is 0 || fail "No left the journal: $(journals)"
kill_app

# --- A file with bytes that are no character, and 纊 and ≒ from their NEC
# codes, opened, typed into.
printf '\223\372\226\173\377\200\355\100\207\220\r\nraw\240\r\n\202' >"$work/raw.txt"
{
  printf "Xmark''''''"
  cat "$work/raw.txt"
} >"$work/raw.expected"
start_focused
open_file "$work/raw.txt"
type_text 'Xmark'
xdotool key ctrl+b
poll journal_holds "''''''" || fail "nothing journaled"
kill_app

start_instance
answer_question y
caption_is "$work/raw.txt" || fail "caption: $(xdotool getwindowname "$main")"
xdotool key ctrl+s
poll same_bytes "$work/raw.txt" "$work/raw.expected" ||
  fail "Save wrote other bytes: $(cmp "$work/raw.txt" "$work/raw.expected" 2>&1)"
kill_app
# Saved and not changed since: nothing to offer, and the journal goes.
start_focused
poll journal_count_is 0 || fail "a saved document's journal stayed"

# --- Two instances at once: the second neither offers nor takes the
# first's journal.
type_text 'first'
poll journal_count_is 1 || fail "the first instance journals nothing"
first_pid=$app_pid
extra_pids+=("$first_pid")
start_focused
type_text 'second'
poll journal_count_is 2 || fail "two instances, journals: $(journals)"
xdotool search --name '^確認$' >/dev/null 2>&1 && fail "a question came up"

# A clean exit takes its own journal and leaves the other.
exit_without_saving
journal_count_is 1 || fail "after one clean exit, journals: $(journals)"

# The first one killed: the next start offers its work; No.
app_pid=$first_pid
kill_app
start_instance
answer_question n
journal_count_is 0 || fail "No left the journal: $(journals)"
type_text 'last'
poll journal_count_is 1 || fail "nothing journaled"
exit_without_saving
[ -z "$(find "$XDG_DATA_HOME" -name '*.journal' -o -name '*.lock')" ] ||
  fail "a clean exit left: $(find "$XDG_DATA_HOME" -type f)"
echo "passed"
