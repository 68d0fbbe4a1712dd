#!/usr/bin/env bash
# Starts the private MariaDB server of this checkout (data under var/, a unix socket,
# no TCP port) and makes sure the application account exists. Idempotent.
#
#   VOK_DB_SCRATCH=1   (the test command) a server for data nobody keeps: it never waits
#                      for the disk (no syncs, no doublewrite, every table in the shared
#                      tablespace). Each test program makes and drops a database of every
#                      table, which on a durable server spends most of its time in fsync.
#                      A scratch server still running when a start without it comes (the
#                      run command) is restarted durable first.
set -euo pipefail
source "$(dirname "$0")/db-env.sh"
mkdir -p "$VOK_DB_DIR/tmp"
chmod 700 "$VOK_DB_DIR"
cnf="$VOK_DB_DIR/my.cnf"
mode_file="$VOK_DB_DIR/mode"
mode=durable
[ "${VOK_DB_SCRATCH:-0}" = "1" ] && mode=scratch
ping() { mariadb-admin --socket="$VOK_DB_SOCKET" -uroot ping >/dev/null 2>&1; }
if ping && [ "$mode" = durable ] && [ "$(cat "$mode_file" 2>/dev/null)" = scratch ]; then
  echo "Restarting the private MariaDB server durable (it ran as a scratch server for the tests)."
  mariadb-admin --socket="$VOK_DB_SOCKET" -uroot shutdown
fi
cat > "$cnf" <<CNF
[mariadbd]
datadir=$VOK_DB_DIR/data
tmpdir=$VOK_DB_DIR/tmp
socket=$VOK_DB_SOCKET
pid-file=$VOK_DB_DIR/mariadbd.pid
log-error=$VOK_DB_DIR/error.log
skip-networking
lower_case_table_names=1
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
innodb_buffer_pool_size=256M
innodb_flush_log_at_trx_commit=2
max_connections=500
CNF
if [ "$mode" = scratch ]; then
  cat >> "$cnf" <<CNF
innodb_file_per_table=0
innodb_flush_method=nosync
innodb_doublewrite=0
skip-sync-frm
debug-no-sync
CNF
fi
user="$(id -un)"
if [ ! -d "$VOK_DB_DIR/data/mysql" ]; then
  mariadb-install-db --defaults-file="$cnf" --user="$user" --auth-root-authentication-method=socket \
    --skip-test-db > "$VOK_DB_DIR/install.log" 2>&1
fi
if ! ping; then
  extra=(); [ "$(id -u)" -eq 0 ] && extra=(--user=root)
  echo "$mode" > "$mode_file"
  nohup mariadbd --defaults-file="$cnf" "${extra[@]}" >/dev/null 2>&1 &
  for _ in $(seq 1 100); do
    ping && break
    sleep 0.2
  done
  mariadb-admin --socket="$VOK_DB_SOCKET" -uroot ping >/dev/null || {
    echo "MariaDB did not start; see $VOK_DB_DIR/error.log" >&2; exit 1; }
fi
# The application account: a random password made at first start, kept owner-only.
if [ ! -s "$VOK_DB_CREDENTIALS" ]; then
  umask 077
  pw="$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)"
  printf 'user=vok\npassword=%s\n' "$pw" > "$VOK_DB_CREDENTIALS"
fi
pw="$(sed -n 's/^password=//p' "$VOK_DB_CREDENTIALS")"
mariadb --socket="$VOK_DB_SOCKET" -uroot <<SQL
CREATE USER IF NOT EXISTS 'vok'@'localhost' IDENTIFIED BY '$pw';
ALTER USER 'vok'@'localhost' IDENTIFIED BY '$pw';
GRANT ALL PRIVILEGES ON *.* TO 'vok'@'localhost';
CREATE DATABASE IF NOT EXISTS vokdb CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
SQL
echo "MariaDB running on $VOK_DB_SOCKET"
