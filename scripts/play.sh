#!/usr/bin/env bash
# Sets up and starts the game: in a window when a display is available, else headless.
# Extra arguments go to the program (see `mower --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-release} BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  EXTRA_CMAKE_ARGS="-DMOWER_BUILD_TESTS=OFF -DMOWER_BUILD_BENCH=OFF" scripts/setup.sh
build_dir=${BUILD_DIR:-build-release}
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " ${args[*]:-} " in *" --headless "*) ;; *) args=(--headless "${args[@]}") ;; esac
fi
exec "$build_dir/app/mower" "${args[@]}"
