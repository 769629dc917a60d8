#!/usr/bin/env bash
# Drives the real program in a real X server under a window manager, with
# real key events, the way a person would: types a word, makes it bold and a
# level-2 heading by shortcut, saves it through the save dialog and compares
# the saved bytes; types Japanese, saves and compares again; takes a
# screenshot with text in all three areas and a menu open; exits without
# saving.
#
# Usage (under an X server, e.g. with_xvfb.sh): session.sh QUILLMARK OUTPUT_DIR
# OUTPUT_DIR receives screenshot.png, and failure.png when a step fails.
set -euo pipefail

app=$1
out=$2
work=$(mktemp -d)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"

start_window_manager
start_app

# Bold, then a level-2 heading around the bold word. Ctrl+A selects
# everything when not everything is selected.
type_text 'Quillmark'
xdotool key --delay 20 ctrl+a ctrl+b ctrl+a ctrl+2

printf "\r\n== '''Quillmark''' ==\r\n" >"$work/expected.txt"
save_as "$work/saved.txt" "$work/saved.txt" "$work/expected.txt"
cmp "$work/expected.txt" "$work/saved.txt" || fail "saved bytes differ"

# Japanese text, saved again: the file holds it in code page 932 after the
# heading, with CR LF line breaks.
article="'''クイルマーク'''は、ウィキペディアの記事をウィキ記法で書くための小さなエディタです。

== 使い方 ==
文字列を選んで、メニューかショートカットキーで記法を付けます。
* [[内部リンク]]、[https://example.org/ 外部リンク]
* '''太字'''、''斜体''、<!--コメントアウト-->
* 見出しは6段まで

{{stub}}"
type_text "$article"
{
  cat "$work/expected.txt"
  printf '%s\n' "$article" | awk '{ printf "%s%s", (NR > 1 ? "\r\n" : ""), $0 }' |
    iconv -f UTF-8 -t CP932
} >"$work/expected-article.txt"
save_as "$work/article.txt" "$work/article.txt" "$work/expected-article.txt"
cmp "$work/expected-article.txt" "$work/article.txt" || fail "saved article differs"

# Text in the holding areas too (Tab moves on to them), and the Tag menu
# open, for the screenshot.
xdotool key Tab
type_text '[[日本語版ウィキペディア]]'
xdotool key Tab
type_text '<nowiki>{{aimai}}</nowiki>'
xdotool key shift+Tab shift+Tab
xdotool key alt+t
poll visible_windows_are 2 || fail "the Tag menu did not open"
eval "$(xdotool getwindowgeometry --shell "$main")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/screenshot.png" ||
  fail "no screenshot"
xdotool key Escape Escape
poll visible_windows_are 1 || fail "the Tag menu did not close"

exit_without_saving
echo "passed"
