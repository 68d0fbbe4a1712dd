# Shared locations of the private MariaDB server; sourced by the other scripts.
VOK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VOK_DB_DIR="${VOK_DB_DIR:-$VOK_ROOT/var/mariadb}"
VOK_DB_SOCKET="$VOK_DB_DIR/mysqld.sock"
VOK_DB_CREDENTIALS="$VOK_DB_DIR/credentials"
VOK_ODBC_DRIVER="$(ls /usr/lib/*/odbc/libmaodbc.so 2>/dev/null | head -n 1)"
