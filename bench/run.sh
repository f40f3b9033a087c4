#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and prints every number in one run, so they can
# be compared across changes. Extra arguments go to each benchmark program. A benchmark that
# fails does not stop the others; the run names the failures at the end and exits non-zero.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-bench BUILD_TYPE=Release EXTRA_CMAKE_ARGS="-DMOWER_BUILD_TESTS=OFF" scripts/setup.sh || exit 1
failed=()
for b in build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if ! "$b" --benchmark_counters_tabular=true "$@"; then
    echo "!! $(basename "$b") failed" >&2
    failed+=("$(basename "$b")")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench/run.sh: failed: ${failed[*]}" >&2
  exit 1
fi
