#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the program, its
# menu entry, icons and metadata land where a desktop looks for them.
# Usage: install_layout.sh BUILD_DIR PACKAGING_DIR
set -euo pipefail
build=$1
packaging=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.quillmark.Quillmark
status=0
expect_same() { # installed file, source file
  if ! cmp -s "$prefix/$1" "$2"; then
    echo "missing or different: $1" >&2
    status=1
  fi
}
expect_same "share/applications/$id.desktop" "$packaging/$id.desktop"
expect_same "share/metainfo/$id.metainfo.xml" "$packaging/$id.metainfo.xml"
expect_same "share/icons/hicolor/32x32/apps/$id.png" "$packaging/icons/quillmark-32.png"
expect_same "share/icons/hicolor/scalable/apps/$id.svg" "$packaging/icons/quillmark.svg"

if [ ! -x "$prefix/bin/quillmark" ]; then
  echo "missing: bin/quillmark" >&2
  status=1
fi
# The menu entry starts the installed program by name and shows the
# installed icon.
grep -qx 'Exec=quillmark %f' "$prefix/share/applications/$id.desktop" || {
  echo "desktop entry does not run quillmark" >&2
  status=1
}
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || {
  echo "desktop entry does not name the installed icon" >&2
  status=1
}
exit $status
