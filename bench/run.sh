#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and prints every number in one run, so they can
# be compared across changes. Extra arguments go to each benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-bench BUILD_TYPE=Release EXTRA_CMAKE_ARGS="-DMOWER_BUILD_TESTS=OFF" scripts/setup.sh
for b in build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true "$@"
done
