#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in <builddir> and runs each for a
# bounded time on a copy of its seed corpus (the repository stays untouched).
# Exits non-zero when a target finds a crash or a broken property; the input
# that did it is kept in <builddir>/fuzz-artifacts/.
#
# usage: scripts/run-fuzz.sh <builddir> [seconds per target, default 15]
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 <builddir> [seconds]" >&2
  exit 2
fi
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$1"
seconds="${2:-15}"

generator=()
if command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" \
  -DQUILLMARK_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

targets=()
for source in "$source_dir"/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build_dir" -j2 --target "${targets[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="$build_dir/fuzz-artifacts"
mkdir -p "$artifacts"

export LSAN_OPTIONS="suppressions=$source_dir/sanitizers/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen

status=0
for target in "${targets[@]}"; do
  corpus="$work/${target#fuzz_}"
  mkdir -p "$corpus"
  if [[ -d "$source_dir/fuzz/corpus/${target#fuzz_}" ]]; then
    cp -R "$source_dir/fuzz/corpus/${target#fuzz_}/." "$corpus/"
  fi
  echo "== $target (${seconds}s)"
  extra=()
  if [[ $target == fuzz_commands ]]; then
    # Checking for leaks after every input slows the window's commands
    # thirtyfold; the sanitizer build of the test suite checks them instead.
    extra=(-detect_leaks=0 -max_len=512)
  fi
  if ! "$build_dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "${extra[@]}" \
      -artifact_prefix="$artifacts/$target-" "$corpus"; then
    echo "!! $target failed; see $artifacts" >&2
    status=1
  fi
done
exit "$status"
