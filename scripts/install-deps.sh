#!/usr/bin/env bash
# Installs what building, running and testing Quillmark needs on Debian 12.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build qt6-base-dev libgl-dev
  # run: the X11 platform plugin, Qt's own Japanese translations and a
  # Japanese font
  qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk
  # test: a real X server with a window manager, key events, the clipboard
  # and screenshots, metadata validators, fuzzing
  xvfb xauth xdotool x11-xserver-utils x11-utils openbox xclip imagemagick desktop-file-utils appstream clang libclang-rt-14-dev
  # test: the file types a desktop opens with the installed program (gio)
  libglib2.0-bin shared-mime-info
  # test: a second scalable family with a Bold Italic style, for the font
  # dialog test
  fonts-dejavu-extra
  # test: another program's text on the X clipboard
  xclip
  # test: real Japanese text (the manual pages), in UTF-8 and made Shift-JIS
  manpages-ja
  # test: Japanese input through a real input method on its own D-Bus session
  fcitx5 fcitx5-frontend-qt6 fcitx5-anthy dbus-daemon dbus-bin
  # the Debian package: its library dependencies come from dpkg-shlibdeps
  dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
