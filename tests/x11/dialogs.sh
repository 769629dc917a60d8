#!/usr/bin/env bash
# The keyboard after every dialog and box, at a desktop with a window
# manager (openbox), driven by real keys as a person does: the unsaved-changes
# question answered every way, the open and save dialogs with a path typed
# into the file-name box at a person's speed (its completion list showing)
# and Return, or cancelled by Esc or the close box, the error box, the font
# dialog. After each, the first key typed must land in the text area that
# had the focus (read back through the saved file, or the clipboard for a
# holding area), and Ctrl+S must save at once. The question and the error
# box must sit in the middle of the screen.
#
# Usage (under an X server and a D-Bus session bus, e.g.
# with_xvfb.sh dbus-run-session --): dialogs.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

printf 'hello\r\n' >"$work/a.txt"
printf 'world\r\n' >"$work/b.txt"

# The error box's caption: the program's file name up to its first dot, in
# lower case after the first letter.
app_title=$(basename "$app" | cut -d. -f1 | sed 's/^\(.\)\(.*\)$/\1\L\2/')

main_title_is() { [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "$1" ]; }
# Whether FILE holds exactly LINE and a CR LF line break.
file_is() { [ -f "$1" ] && cmp -s "$1" <(printf '%s\r\n' "$2"); }

question() { # the key that opens it
  xdotool key "$1"
  wait_for_dialog "確認"
  centred_on_screen "$dialog" || fail "the question is not in the middle of the screen: $(frame_of "$dialog")"
}

# Types MARKER, the first key since the last dialog closed, and saves with
# Ctrl+S; the document's file must then hold the line EXPECTED.
marker_then_save() { # marker file expected
  xdotool type "$1"
  xdotool key ctrl+s
  poll file_is "$2" "$3" || fail "after $1: $2 holds \"$(cat "$2")\", not \"$3\""
}

# The dialogs open on the folder the program started in.
cd "$work"
start_window_manager
start_app

# A fresh document: Yes saves through the save dialog, then the open dialog
# follows.
xdotool type --delay 50 draft
question ctrl+o
xdotool key y
wait_for_dialog "名前を付けて保存"
choose_file "$work/draft.txt"
wait_for_dialog "開く"
cmp -s "$work/draft.txt" <(printf draft) || fail "the draft was not saved"
choose_file "$work/a.txt"
poll main_title_is "$work/a.txt" || fail "a.txt was not opened"
wait_for_main
marker_then_save A "$work/a.txt" Ahello

# No, then a file chosen in the open dialog.
question ctrl+o
xdotool key n
wait_for_dialog "開く"
choose_file "$work/b.txt"
poll main_title_is "$work/b.txt" || fail "b.txt was not opened"
wait_for_main
marker_then_save B "$work/b.txt" Bworld

# The question cancelled by Esc, then by the close box (Alt+F4, which the
# window manager takes).
question ctrl+o
xdotool key Escape
wait_for_main
marker_then_save C "$work/b.txt" BCworld
question ctrl+o
xdotool key alt+F4
wait_for_main
marker_then_save D "$work/b.txt" BCDworld

# No, then the open dialog cancelled by Esc, then by its close box.
question ctrl+o
xdotool key n
wait_for_dialog "開く"
xdotool key Escape
wait_for_main
marker_then_save E "$work/b.txt" BCDEworld
question ctrl+o
xdotool key n
wait_for_dialog "開く"
xdotool key alt+F4
wait_for_main
marker_then_save F "$work/b.txt" BCDEFworld

# The save dialog alone, then cancelled.
xdotool key shift+ctrl+s
wait_for_dialog "名前を付けて保存"
choose_file "$work/copy.txt"
poll file_is "$work/copy.txt" BCDEFworld || fail "nothing saved to copy.txt"
wait_for_main
marker_then_save G "$work/b.txt" BCDEFGworld
xdotool key shift+ctrl+s
wait_for_dialog "名前を付けて保存"
xdotool key Escape
wait_for_main
marker_then_save H "$work/b.txt" BCDEFGHworld

# A folder that does not exist: the error box, answered with Return.
xdotool key shift+ctrl+s
wait_for_dialog "名前を付けて保存"
choose_file "$work/missing/x.txt"
wait_for_dialog "$app_title"
centred_on_screen "$dialog" || fail "the error box is not in the middle of the screen: $(frame_of "$dialog")"
xdotool key Return
wait_for_main
marker_then_save I "$work/b.txt" BCDEFGHIworld

# The font dialog cancelled, then confirmed.
xdotool key ctrl+alt+f
wait_for_dialog "フォントの選択"
xdotool key Escape
wait_for_main
marker_then_save J "$work/b.txt" BCDEFGHIJworld
xdotool key ctrl+alt+f
wait_for_dialog "フォントの選択"
xdotool key Return
wait_for_main
marker_then_save K "$work/b.txt" BCDEFGHIJKworld

# The focus in the top holding area (Tab) before the question: the marker
# lands there, read back through the clipboard (Shift+Home selects it,
# Ctrl+Insert copies it), then pasted into the document by Shift+Ctrl+V and
# saved.
xdotool key Tab
question ctrl+o
xdotool key Escape
wait_for_main
xdotool type M
xdotool key shift+Home ctrl+Insert
poll clipboard_is M || fail "the holding area holds \"$(clipboard_text)\", not M"
xdotool key shift+ctrl+v ctrl+s
poll file_is "$work/b.txt" BCDEFGHIJKMworld || fail "b.txt holds \"$(cat "$work/b.txt")\""

exit_without_saving
echo "passed"
