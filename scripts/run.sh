#!/usr/bin/env bash
# Sets up a fresh machine and runs the system on the private local database:
# packages, the MariaDB server, a release build, and the vokdb schema.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/db-start.sh"
"$root/scripts/build.sh" release
"$root/build-release/dictionary/vokschema" "$("$root/scripts/odbc-connection.sh" vokdb)"
echo "The vokdb schema is ready on $root/var/mariadb/mysqld.sock."
echo "The desktop program, portals and services are not built yet (see README.md)."
