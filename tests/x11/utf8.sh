#!/usr/bin/env bash
# The real program under a window manager, on a UTF-8 file named on its
# command line, driven by X11 key events:
# - the file opens as text (its caption its path), and what is typed, a
#   character Shift-JIS lacks among it, is saved by Ctrl+S as UTF-8, the
#   file's LF line ends kept, no question asked;
# - Save As with the file type "テキストファイル シフトJIS", picked in the
#   dialog by keys, writes the same text as Shift-JIS with CR LF, after the
#   question about the character Shift-JIS lacks, answered Yes.
#
# Usage (under an X server, e.g. with_xvfb.sh): utf8.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# FILE holds exactly BYTES (with backslash escapes).
file_holds() { [ -f "$1" ] && [ "$(od -An -tx1 "$1")" = "$(printf '%b' "$2" | od -An -tx1)" ]; }

start_window_manager

doc=$work/記事.txt
printf '日本語\nです\n' >"$doc"
# Its caption is the file's path from the start.
start_app_with "$doc" '' "$doc"
# The caret is at the start of the text.
type_text 'x한'
xdotool key ctrl+s
poll file_holds "$doc" 'x한日本語\nです\n' || fail "not saved as UTF-8: $(od -c "$doc")"
visible_windows_are 1 || fail "saving UTF-8 asked something"

# In the save dialog the file-name box has the focus; Tab goes to the file
# types, End picks the last one, Shift+Tab goes back to the name.
copy=$work/copy.txt
xdotool key shift+ctrl+s
wait_for_dialog "名前を付けて保存"
xdotool key Tab End shift+Tab ctrl+a
type_text "$copy"
xdotool key Return
wait_for_dialog "確認"
xdotool key y
poll file_holds "$copy" 'x&#54620;\x93\xfa\x96\x7b\x8c\xea\r\n\x82\xc5\x82\xb7\r\n' ||
  fail "not saved as Shift-JIS: $(od -c "$copy" 2>&1)"
wait_for_main
file_holds "$doc" 'x한日本語\nです\n' || fail "Save As changed the document's file"

exit_without_saving
echo "passed"
