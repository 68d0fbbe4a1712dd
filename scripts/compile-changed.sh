#!/usr/bin/env bash
# Compiles the .cpp and .h files changed since the base on their own (syntax only), with
# the flags of the build folder given (default build/). The base is VOK_CHECK_BASE, else
# where this branch left main (origin/main or main), else on main itself the commit named
# in .ci/checked-base, else the first parent (a merge's parent before it, so the whole
# merged branch), else nothing is checked.
# Uncommitted and new files count as changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cd "$root"
base="${VOK_CHECK_BASE:-}"
if [ -z "$base" ]; then
  for main in origin/main main; do
    git rev-parse -q --verify "$main^{commit}" >/dev/null || continue
    fork="$(git merge-base HEAD "$main" 2>/dev/null)" || continue
    if [ "$fork" != "$(git rev-parse HEAD)" ]; then base="$fork"; break; fi
  done
fi
# On main: the commit named in .ci/checked-base (where main stood when it last passed CI;
# a base left older only checks more files), when it is an ancestor of this one.
if [ -z "$base" ] && [ -f .ci/checked-base ]; then
  named="$(tr -d '[:space:]' < .ci/checked-base)"
  if git rev-parse -q --verify "$named^{commit}" >/dev/null && git merge-base --is-ancestor "$named" HEAD; then
    base="$named"
  fi
fi
if [ -z "$base" ] && git rev-parse -q --verify 'HEAD^1^{commit}' >/dev/null; then base="HEAD^1"; fi
if [ -z "$base" ]; then
  echo "compile-changed: no base commit (a single-commit clone); no file checked on its own."
  exit 0
fi
mapfile -t files < <({
  git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.h'
  git ls-files --others --exclude-standard -- '*.cpp' '*.h'
} | sort -u)
echo "compile-changed: ${#files[@]} files changed since $(git rev-parse --short "$base")."
[ ${#files[@]} -eq 0 ] && exit 0
python3 "$root/scripts/compile-alone.py" "$build" --jobs "${VOK_CHECK_JOBS:-$(nproc)}" "${files[@]}"
