#!/usr/bin/env bash
# Sets up everything a fresh machine needs and runs the whole test suite:
# packages, the private MariaDB server, a sanitizer build, then CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# The layers from the link graph: an include needs a link (the platform links nothing above it).
python3 "$root/scripts/check-layers.py" "$root"
# Who holds a job is the job rules' answer alone: a private copy of it is refused.
python3 "$root/scripts/check-holding.py" "$root"
# Sources as clang-format writes them.
"$root/scripts/check-format.sh"
# Hand-typed SQL above the platform: printed, and refused when it rises above its ceiling.
python3 "$root/scripts/check-sql-count.py" "$root"
# A scratch server: the tests keep no data, and waiting for the disk made up much of their time.
VOK_DB_SCRATCH=1 "$root/scripts/db-start.sh"
# A unity build unless VOK_UNITY=OFF: a cold build costs a fraction of the file-by-file one.
VOK_UNITY="${VOK_UNITY:-ON}" "$root/scripts/build.sh" debug
# The unity batches hide a file that uses a header it does not include (an earlier file
# of its batch did); the file-by-file build of an edit loop then fails. The files changed
# since the base are compiled on their own (a few seconds each, not a second build), at
# the lowest priority beside the tests, which leave the processors idle while they wait.
alone_log="$root/build/compile-changed.log"
nice -n 19 "$root/scripts/compile-changed.sh" "$root/build" >"$alone_log" 2>&1 &
alone=$!
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Two more tests than cores: many tests wait on servers, timers and browsers, and the
# spare slots keep the cores busy meanwhile.
status=0
ctest --test-dir "$root/build" --output-on-failure -j "$(($(nproc) + 2))" "$@" || status=$?
alone_status=0
wait "$alone" || alone_status=$?
cat "$alone_log"
if [ "$alone_status" -ne 0 ]; then status=$alone_status; fi
# The pictures of the desktop tours and of the portals' browser runs (each page at 390
# and 1280 px wide) in one folder that CI keeps, whatever the outcome.
pictures="$root/artifacts/pictures"
rm -rf "$pictures"
mkdir -p "$pictures"
for tour in tour-pictures tour tests/web/web-screenshots; do
  if [ -d "$root/build/$tour" ]; then cp -r "$root/build/$tour" "$pictures/$(basename "$tour")"; fi
done
echo "Pictures of the desktop tours and the portals: $pictures"
exit "$status"
