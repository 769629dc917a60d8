#!/usr/bin/env bash
# Installs what is missing, builds Quillmark in Release and runs the
# benchmark program, which prints one table. Arguments go to the program
# (--quick for a short look, --only GROUP for one group of scenarios).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build-release" -j"$(nproc)" --target quillmark_bench
exec "$root/build-release/bench/quillmark_bench" "$@"
