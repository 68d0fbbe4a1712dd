#!/usr/bin/env bash
# Prints the ODBC connection string of the private server (for tests and tools).
set -euo pipefail
source "$(dirname "$0")/db-env.sh"
pw="$(sed -n 's/^password=//p' "$VOK_DB_CREDENTIALS")"
db="${1:-vokdb}"
printf 'Driver=%s;Socket=%s;User=vok;Password={%s};Database=%s;' "$VOK_ODBC_DRIVER" "$VOK_DB_SOCKET" "$pw" "$db"
