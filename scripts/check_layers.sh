#!/usr/bin/env bash
# Fails, naming the file and line, on any #include that points up the layers:
#   engine < platform < framework < crosspromo < sdk < game < game/screens < app
# A file may include its own layer and every layer below it. Tests and benchmarks may include
# anything, so tests/ and bench/ are not read. Includes of anything else (system and library
# headers, generated files) are not layers and pass.
#
# Usage: scripts/check_layers.sh [ROOT]   (ROOT: the tree to check; the repository by default)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

dirs=()
for d in engine platform framework crosspromo sdk game app; do [ -d "$d" ] && dirs+=("$d"); done
[ ${#dirs[@]} -eq 0 ] && exit 0

find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc' \) -print0 |
  sort -z |
  xargs -0 awk '
    function rank(path) {
      if (path ~ /^engine\//) return 0
      if (path ~ /^platform\//) return 1
      if (path ~ /^framework\//) return 2
      if (path ~ /^crosspromo\//) return 3
      if (path ~ /^sdk\//) return 4
      if (path ~ /^game\/screens\//) return 6
      if (path ~ /^game\//) return 5
      if (path ~ /^app\//) return 7
      return -1
    }
    function layer(path) {
      if (path ~ /^game\/screens\//) return "game/screens"
      split(path, parts, "/")
      return parts[1]
    }
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      line = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", line)
      sub(/[">].*$/, "", line)
      if (rank(line) > rank(FILENAME)) {
        printf "%s:%d: includes \"%s\" of %s, above %s\n", FILENAME, FNR, line, layer(line), layer(FILENAME)
        bad = 1
      }
    }
    END { exit bad }
  ' || {
  echo "check_layers: a file may include only its own layer and those below it" >&2
  exit 1
}
