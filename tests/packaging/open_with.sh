#!/usr/bin/env bash
# After `cmake --install` into a temporary prefix, in a home of its own:
# the desktop lists the installed menu entry for plain text (what file
# managers offer under "Open With"), and launching the entry with a file,
# as a file manager does on a double-click, starts the installed program
# with that file loaded. The program runs offscreen; the window probe
# (tests/support/probe) reads its window. Also, `quillmark --version`
# names the release the AppStream metadata lists first.
# Usage: open_with.sh BUILD_DIR PROBE_PLUGINS
set -euo pipefail
build=$1
plugins=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache XDG_RUNTIME_DIR=$work/run
export XDG_DATA_DIRS=$prefix/share:/usr/share
# A desktop offers only programs it can find.
export PATH=$prefix/bin:$PATH
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
id=org.quillmark.Quillmark
status=0

# The entry is registered for text/plain, and so offered for its
# subclasses too (HTML, source code, ...).
for type in text/plain text/html; do
  if ! gio mime "$type" | sed -n '/^Registered applications:/,/^[^[:space:]]/p' |
    grep -qx "[[:space:]]*$id.desktop"; then
    echo "$id.desktop is not registered for $type:" >&2
    gio mime "$type" >&2 || true
    status=1
  fi
done

# Launched as a file manager launches it, with a file whose name has a
# space and Japanese in it.
file="$work/記事 の 下書き.txt"
printf '\x93\xFA\x96\x7B\r\n' >"$file" # 日本 in code page 932
report=$work/report.json
QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$plugins \
  QT_QPA_GENERIC_PLUGINS=quillmarkprobe QUILLMARK_PROBE_REPORT=$report \
  gio launch "$prefix/share/applications/$id.desktop" "$file"
# The probe ends the program once it has written its report.
for ((i = 0; i < 300; i++)); do
  [ -s "$report" ] && break
  sleep 0.1
done
if ! grep -qF "\"caption\": \"$file\"" "$report" 2>/dev/null ||
  ! grep -qF '"text": "日本\n"' "$report"; then
  echo "the launched program does not hold the file:" >&2
  cat "$report" >&2 2>/dev/null || echo "(no report)" >&2
  status=1
fi

release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
  "$prefix/share/metainfo/$id.metainfo.xml" | head -n 1)
version=$("$prefix/bin/quillmark" --version)
if [ "$version" != "quillmark $release" ]; then
  echo "quillmark --version says \"$version\"; the metadata's release is $release" >&2
  status=1
fi
exit $status
