#!/usr/bin/env bash
# Stops the private MariaDB server of this checkout.
set -euo pipefail
source "$(dirname "$0")/db-env.sh"
if mariadb-admin --socket="$VOK_DB_SOCKET" -uroot ping >/dev/null 2>&1; then
  mariadb-admin --socket="$VOK_DB_SOCKET" -uroot shutdown
fi
