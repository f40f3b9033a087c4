#!/usr/bin/env bash
# Builds the sound maker and writes the game's clips (default: content/sounds/). Run by hand;
# the output is committed.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-content/sounds}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/make_sounds" tools/sounds/make_sounds.cpp
"$work/make_sounds" "$out"
