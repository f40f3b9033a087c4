#!/usr/bin/env bash
# Builds the island maker and writes the game's islands (default: content/islands/). Run by
# hand; the output is committed, so a designer's edits to an island stay until it is made again.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-content/islands}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/make_islands" tools/islands/make_islands.cpp
"$work/make_islands" "$out"
