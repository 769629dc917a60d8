#!/usr/bin/env bash
# Installs what is missing, builds Quillmark and runs every test:
#  1. the whole suite in a regular build;
#  2. each fuzz target for a bounded time (about 30 seconds in all);
#  3. the whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"
# Rebuilds of the three builds go much faster through ccache, where a
# developer has it; CI has none and builds as before.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi

echo "== regular build"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

echo "== fuzzing"
"$root/scripts/run-fuzz.sh" "$root/build-fuzz" 10

echo "== sanitizer build"
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE=ON
cmake --build "$root/build-sanitize" -j"$jobs"
ctest --test-dir "$root/build-sanitize" --output-on-failure -j"$jobs"
