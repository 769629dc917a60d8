#!/usr/bin/env bash
# Installs what is missing, builds Quillmark in Release and runs the
# benchmark program, which prints one table. Arguments go to the program
# (--quick for a short look, --only GROUP for one group of scenarios),
# except --install-peers, which first installs the editors the peers group
# compares with (Geany, FeatherPad, Mousepad) and xclip from Debian.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
args=()
install_peers=no
for arg in "$@"; do
  if [ "$arg" = --install-peers ]; then install_peers=yes; else args+=("$arg"); fi
done
"$root/scripts/install-deps.sh"
if [ "$install_peers" = yes ]; then
  missing=()
  for p in geany featherpad mousepad xclip; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release
# The peers group runs the real program.
cmake --build "$root/build-release" -j"$(nproc)" --target quillmark_bench quillmark
exec "$root/build-release/bench/quillmark_bench" "${args[@]}"
