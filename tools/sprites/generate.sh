#!/usr/bin/env bash
# Builds the sprite maker and draws the interface's icons (default: content/sprites/). Run by
# hand; the output is committed.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-content/sprites}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -isystem /usr/include/stb -o "$work/make_sprites" tools/sprites/make_sprites.cpp
"$work/make_sprites" "$out"
