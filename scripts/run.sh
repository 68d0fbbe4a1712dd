#!/usr/bin/env bash
# Sets up a fresh machine and runs the system on the private local database:
# packages, the MariaDB server, a release build of the programs it runs, the vokdb
# schema, the demonstration company on the first start, and then the desktop program
# `voksql` on the person's display.
#
#   VOK_DB=name           the database to use (default vokdb)
#   VOK_DEMO=0            leave an empty database empty (no demonstration company)
#   VOK_ADMIN_PASSWORD    the first administrator's password, for unattended first
#                         starts (otherwise it is asked for on the terminal, once)
#   VOK_HEADLESS=1        without a display, run voksql under xvfb-run
#   VOK_PORTALS=1         also start the web portals in the background: vok2web (client
#                         portal 8888, agent portal 8881) and kalt2web (booking portal,
#                         VOK_BOOKING_PORT, default 8882); their output in var/portals/
#   VOK_DEMO_WEB_PASSWORD the password of the demonstration company's booking login
#                         (company PARRA, login megan), set when the company is loaded
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
db="${VOK_DB:-vokdb}"
if ! [[ "$db" =~ ^[A-Za-z0-9_]+$ ]]; then
  echo "VOK_DB must be letters, digits and underscores only." >&2
  exit 2
fi
"$root/scripts/install-deps.sh"
"$root/scripts/db-start.sh"
# Only the programs this script runs: the tests are built by scripts/test.sh.
portals=()
[ "${VOK_PORTALS:-}" = "1" ] && portals=(vok2web kalt2web)
"$root/scripts/build.sh" release voksql vokschema vokdemo "${portals[@]}"
source "$root/scripts/db-env.sh"
program="$root/build-release/desktop/voksql"
# voksql runs in a folder of its own: its "varno.ini" (owner-only, it holds the
# database password) points at the private server, and its "VOK.INI" lives beside it.
run_dir="$root/var/desktop"
mkdir -p "$run_dir"
chmod 700 "$run_dir"
db_password="$(sed -n 's/^password=//p' "$VOK_DB_CREDENTIALS")"
(
  umask 077
  cat > "$run_dir/varno.ini" <<INI
[vok]
Server=$VOK_DB_SOCKET
DatabaseName=$db
UserName=vok
Password=$db_password
RememberPassword=Y
AutoLogon=Y
Driver=$VOK_ODBC_DRIVER
INI
  printf '[client]\nsocket=%s\nuser=vok\npassword=%s\n' "$VOK_DB_SOCKET" "$db_password" > "$run_dir/client.cnf"
)
chmod 600 "$run_dir/varno.ini" "$run_dir/client.cnf"

# The database itself, then its tables (made or brought up to date).
mariadb --defaults-extra-file="$run_dir/client.cnf" -e \
  "CREATE DATABASE IF NOT EXISTS \`$db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
"$root/build-release/dictionary/vokschema" "$("$root/scripts/odbc-connection.sh" "$db")"
echo "The $db schema is ready on $root/var/mariadb/mysqld.sock."

# The first start of an empty database loads the demonstration company (the loader does
# nothing once a control record exists). The connection string goes in the loader's
# environment, never on its command line.
if [ "${VOK_DEMO:-1}" != "0" ]; then
  if ! VOK_DB_CONNECTION="$("$root/scripts/odbc-connection.sh" "$db")" "$root/build-release/desktop/demo/vokdemo"; then
    echo "The demonstration company could not be loaded; $db stays empty." >&2
  fi
fi

# The company's first start: nobody can log in until the first administrator exists.
operators="$(mariadb --defaults-extra-file="$run_dir/client.cnf" -N -e 'SELECT COUNT(*) FROM secoperator' "$db")"
if [ "$operators" = "0" ] && [ -z "${VOK_ADMIN_PASSWORD:-}" ]; then
  if [ -t 0 ]; then
    echo "No operator exists yet. Choose the password of the first administrator (login: admin)."
    while :; do
      read -r -s -p "Password: " first; echo
      read -r -s -p "Again: " again; echo
      [ -n "$first" ] && [ "$first" = "$again" ] && break
      echo "The two entries differ or are empty; try again."
    done
    VOK_ADMIN_PASSWORD="$first"
    unset first again
  else
    echo "No operator exists yet: set VOK_ADMIN_PASSWORD (the first administrator's password," >&2
    echo "login admin) or run this script on a terminal." >&2
    exit 1
  fi
fi
# Handed over in the environment only (never on a command line); the program removes it.
[ -n "${VOK_ADMIN_PASSWORD:-}" ] && export VOK_ADMIN_PASSWORD

# The portals, on ports that do not collide: the booking portal's setting defaults to the
# client portal's 8888, so it is given its own here.
if [ "${VOK_PORTALS:-}" = "1" ]; then
  portal_dir="$root/var/portals"
  mkdir -p "$portal_dir"
  chmod 700 "$portal_dir"
  booking_port="${VOK_BOOKING_PORT:-8882}"
  (
    cd "$portal_dir"
    export VOK_DB_CONNECTION="$("$root/scripts/odbc-connection.sh" "$db")"
    nohup "$root/build-release/web/vok2web" /exe /silent > vok2web.out 2>&1 &
    echo $! > vok2web.pid
    nohup "$root/build-release/web/kalt2web" /exe /silent --port "$booking_port" > kalt2web.out 2>&1 &
    echo $! > kalt2web.pid
  )
  echo "Portals: client http://127.0.0.1:8888/, agent http://127.0.0.1:8881/, booking http://127.0.0.1:$booking_port/"
  echo "(logs and process ids in $portal_dir; stop them with: kill \$(cat $portal_dir/*.pid))"
fi

cd "$run_dir"
if [ -n "${DISPLAY:-}" ]; then
  echo "Starting voksql on display $DISPLAY."
  exec "$program" "$@"
fi
echo "No display is set (DISPLAY is empty)."
if [ "${VOK_HEADLESS:-}" = "1" ]; then
  echo "Starting voksql under xvfb-run (VOK_HEADLESS=1)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$program" "$@"
fi
echo "To run the desktop program, on a machine with a display:"
echo "  cd $run_dir && DISPLAY=:0 $program"
echo "or run this script again with VOK_HEADLESS=1 to start it under xvfb-run."
