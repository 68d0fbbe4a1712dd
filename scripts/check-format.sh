#!/usr/bin/env bash
# Refuses sources that clang-format would change (.clang-format at the root).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed" >&2
  exit 1
fi
# In parallel on every core the machine gives this job (a cold CI run has two).
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run --Werror; then
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format: every source is as clang-format writes it"
