#!/usr/bin/env bash
# Composes Japanese in the main text area through a real input method, under
# a window manager, as a person does: Ctrl+Space switches fcitx5 (Anthy engine, reached through
# Qt's fcitx5 module) on, "nihongo" is typed as romaji, Space converts, Enter
# commits. The saved file must hold 日本語 in code page 932.
#
# Usage (under an X server and a D-Bus session bus, e.g.
# with_xvfb.sh dbus-run-session --): input_method.sh QUILLMARK OUTPUT_DIR
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

# A fresh user: no learnt conversions, and an input method group of a US
# keyboard with Anthy beside it.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=anthy

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=anthy
Layout=

[GroupOrder]
0=Default
EOF
export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx

fcitx5 >"$work/fcitx5.log" 2>&1 &
extra_pids+=($!)
fcitx_is_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q 'boolean true'
}
# fcitx5-remote prints 2 while an input method composes, 1 while it is off,
# 0 while no input field has the focus.
input_method_is() { [ "$(fcitx5-remote 2>/dev/null)" = "$1" ]; }
poll fcitx_is_up || fail "fcitx5 did not start: $(tail -n 5 "$work/fcitx5.log")"

# The save dialog shows this folder first, so that only a bare name need be
# typed there: a typed "/" opens the dialog's completion list, which takes
# the focus for a moment while the input method still has keys under way.
cd "$work"
start_window_manager
start_app
poll input_method_is 1 || fail "the text area did not connect to the input method"

xdotool key ctrl+space
poll input_method_is 2 || fail "Ctrl+Space did not switch the input method on"
xdotool type --delay 30 'nihongo'
xdotool key --delay 100 space Return
xdotool key ctrl+space
poll input_method_is 1 || fail "Ctrl+Space did not switch the input method off"

printf '\x93\xfa\x96\x7b\x8c\xea' >"$work/expected.txt"
save_as saved.txt "$work/saved.txt" "$work/expected.txt"
cmp "$work/expected.txt" "$work/saved.txt" || fail "saved bytes differ"

exit_without_saving
echo "passed"
