#!/usr/bin/env bash
# Installs what the build and tests need (Debian packages only), then configures and builds.
# Safe to run again: packages already present are skipped, the build is incremental.
#   BUILD_DIR   where to build (default: build)
#   BUILD_TYPE  Debug, Release, RelWithDebInfo or Asan (default: Asan, the test build)
#   SKIP_BUILD  set to 1 to install packages only
#   EXTRA_CMAKE_ARGS  more arguments for the first configure
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libepoxy-dev libimgui-dev libbullet-dev libglm-dev
  libsqlite3-dev sqlite3 libcurl4-openssl-dev libssl-dev libicu-dev libpugixml-dev
  nlohmann-json3-dev libstb-dev fonts-dejavu-core unicode-data
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  libcpp-httplib-dev libfribidi-dev xvfb xauth libgl1-mesa-dri libegl-dev libegl-mesa0 libgles-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "${SKIP_BUILD:-0}" = "1" ] && exit 0

build_dir=${BUILD_DIR:-build}
build_type=${BUILD_TYPE:-Asan}
if [ ! -f "$build_dir/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" ${EXTRA_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" --parallel "$(nproc)"
