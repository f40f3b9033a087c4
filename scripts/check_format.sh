#!/usr/bin/env bash
# Fails when a C++ source under the tree is not formatted with the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find app bench engine framework crosspromo game platform sdk tests tools \
    -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
if ! clang-format --dry-run --Werror "${existing[@]}"; then
  echo "check_format: run clang-format -i on the files above" >&2
  exit 1
fi
