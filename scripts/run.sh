#!/usr/bin/env bash
# Sets up a fresh machine and runs the system on the private local database:
# packages, the MariaDB server, a release build of the programs it runs, the vokdb
# schema, the demonstration company on the first start, the web portals in the
# background (on 127.0.0.1 unless VOK_PORTAL_LISTEN or the setting "Portal Listen Address"
# says otherwise), and then the desktop program `voksql` on the person's display. The
# portals stop when the desktop closes.
#
#   VOK_DB=name           the database to use (default vokdb)
#   VOK_DEMO=0            leave an empty database empty (no demonstration company)
#   VOK_ADMIN_PASSWORD    the first administrator's password, for unattended first
#                         starts (otherwise it is asked for on the terminal, once)
#   VOK_HEADLESS=1        without a display, run voksql under xvfb-run
#   VOK_PORTALS=0         leave the web portals off; otherwise vok2web (client portal
#                         VOK_CLIENT_PORT, default 8888, agent portal VOK_AGENT_PORT, 8881)
#                         and kalt2web (booking portal VOK_BOOKING_PORT, 8882) run beside
#                         the desktop behind the front server nginx (vokfront), their logs
#                         in var/portals/ (scripts/portals.sh; "status" says what runs)
#   VOK_PORTAL_LISTEN     the address nginx listens on
#   VOK_DEMO_WEB_PASSWORD the password of the demonstration company's web logins, set
#                         when the company is loaded; without it one is made up and
#                         printed once
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
db="${VOK_DB:-vokdb}"
if ! [[ "$db" =~ ^[A-Za-z0-9_]+$ ]]; then
  echo "VOK_DB must be letters, digits and underscores only." >&2
  exit 2
fi
"$root/scripts/install-deps.sh"
"$root/scripts/db-start.sh"
# Only the programs this script runs (the tests are built by scripts/test.sh), in the
# unity batches CI compiles and linked by the same linker; ninja shows its progress.
with_portals=1
[ "${VOK_PORTALS:-1}" = "0" ] && with_portals=0
targets=(voksql vokschema vokdemo)
[ "$with_portals" = 1 ] && targets+=(vok2web kalt2web vokfront)
echo "Building ${targets[*]} (a first build takes some minutes; later ones only what changed)."
export NINJA_STATUS="${NINJA_STATUS:-[%f/%t %p, %es] }"
VOK_UNITY="${VOK_UNITY:-ON}" "$root/scripts/build.sh" release "${targets[@]}"
source "$root/scripts/db-env.sh"
program="$root/build-release/desktop/voksql"
# voksql runs in a folder of its own: its "varno.ini" (owner-only, it holds the
# database password) points at the private server, and its "VOK.INI" lives beside it.
run_dir="$root/var/desktop"
mkdir -p "$run_dir"
chmod 700 "$run_dir"
# Qt keeps its runtime files in the user's own runtime folder; a login without one (a
# console, su, a container) gets one here, rather than Qt's notice that it is missing.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -O "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR="$run_dir/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi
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
# environment, never on its command line; so does the web logins' password, which is
# made up here when none is given and printed once, as the company is loaded.
sql_number() { mariadb --defaults-extra-file="$run_dir/client.cnf" -N -e "$1" "$db"; }
web_password_shown=""
if [ "${VOK_DEMO:-1}" != "0" ] && [ "$(sql_number 'SELECT COUNT(*) FROM control')" = "0" ]; then
  web_password="${VOK_DEMO_WEB_PASSWORD:-}"
  [ -z "$web_password" ] && web_password="$(python3 -c 'import secrets; print(secrets.token_urlsafe(9))')"
  if VOK_DEMO_WEB_PASSWORD="$web_password" VOK_DEMO_DOCUMENTS="$root/var/documents" \
    VOK_DB_CONNECTION="$("$root/scripts/odbc-connection.sh" "$db")" "$root/build-release/desktop/demo/vokdemo"; then
    [ -z "${VOK_DEMO_WEB_PASSWORD:-}" ] && web_password_shown="$web_password"
  else
    echo "The demonstration company could not be loaded; $db stays empty." >&2
  fi
  unset web_password
fi

# The company's first start: nobody can log in until the first administrator exists.
operators="$(sql_number 'SELECT COUNT(*) FROM secoperator')"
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

show_web_password() {
  echo "  password of all three: $web_password_shown"
  echo "  (shown this once: only its hash is kept; the office sets another in the desktop's web users)"
  web_password_shown=""
}

# The portals and their front server, in the background, until the desktop closes.
portals_running=0
stop_portals() { [ "$portals_running" = 1 ] && "$root/scripts/portals.sh" stop; portals_running=0; }
trap stop_portals EXIT
trap 'exit 130' INT TERM HUP
if [ "$with_portals" = 1 ]; then
  if "$root/scripts/portals.sh" start "$db"; then
    portals_running=1
    company="$(sql_number "SELECT COUNT(*) FROM webuser WHERE COMPANY_CODE = 'HARBOUR' AND LOGIN_ID = 'anna'")"
    echo
    echo "The web portals run beside the desktop (logs in var/portals/, scripts/portals.sh status says"
    echo "what runs; VOK_PORTALS=0 leaves them off):"
    # Where nginx listens (every address is reached on loopback).
    host="${VOK_PORTAL_LISTEN:-127.0.0.1}"
    [ "$host" != 0.0.0.0 ] || host=127.0.0.1
    echo "  client portal   http://$host:${VOK_CLIENT_PORT:-8888}/"
    echo "  agent portal    http://$host:${VOK_AGENT_PORT:-8881}/"
    echo "  booking portal  http://$host:${VOK_BOOKING_PORT:-8882}/"
    if [ "$company" != "0" ]; then
      echo "Demonstration logins (company or agent code, login name):"
      echo "  client portal   HARBOUR, anna     (books for Harbour Legal Partners)"
      echo "  agent portal    COASTAL, dispatch (the partner carrier's jobs)"
      echo "  booking portal  PARRA, megan      (books for two clients)"
      if [ -n "$web_password_shown" ]; then
        show_web_password
      else
        echo "  password: the one given in VOK_DEMO_WEB_PASSWORD, or printed, when the company was loaded"
      fi
    fi
    echo
  else
    echo "The portals could not be started; the desktop starts without them." >&2
  fi
fi
if [ -n "$web_password_shown" ]; then
  echo "The demonstration company's web logins (client portal HARBOUR, anna; agent portal COASTAL,"
  echo "dispatch; booking portal PARRA, megan):"
  show_web_password
fi

cd "$run_dir"
if [ -n "${DISPLAY:-}" ]; then
  echo "Starting voksql on display $DISPLAY."
  "$program" "$@"
  exit $?
fi
echo "No display is set (DISPLAY is empty)."
if [ "${VOK_HEADLESS:-}" = "1" ]; then
  echo "Starting voksql under xvfb-run (VOK_HEADLESS=1)."
  xvfb-run -a -s "-screen 0 1280x800x24" "$program" "$@"
  exit $?
fi
echo "To run the desktop program, on a machine with a display:"
echo "  cd $run_dir && DISPLAY=:0 $program"
echo "or run this script again with VOK_HEADLESS=1 to start it under xvfb-run."
if [ "$portals_running" = 1 ]; then
  echo "The portals run until Ctrl+C."
  while :; do sleep 3600; done
fi
