#!/usr/bin/env bash
# Configures and builds one build folder: every target, or only those named.
# Usage: scripts/build.sh [debug|release] [target ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-debug}"
case "$kind" in
  debug) dir="$root/build"; args=(-DCMAKE_BUILD_TYPE=Debug -DVOK_SANITIZE=ON) ;;
  release) dir="$root/build-release"; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  *) echo "usage: $0 [debug|release] [target ...]" >&2; exit 2 ;;
esac
shift || true
# Paths inside the checkout hash relative to it, so every clone and work tree shares the
# compiler cache (a fresh clone's first build is then mostly cache hits).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# VOK_UNITY=ON|OFF sets the unity build (CMakeLists.txt); unset keeps what the folder has.
if [ -n "${VOK_UNITY:-}" ]; then args+=(-DVOK_UNITY="$VOK_UNITY"); fi
cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
ninja -C "$dir" "$@"
# The folder's size: a build machine's disk is small (CMakeLists.txt says what keeps it so).
du -sh "$dir" 2>/dev/null | sed 's/^/build folder: /' || true
