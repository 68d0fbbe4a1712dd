#!/usr/bin/env bash
# The web portals beside the desktop, as the run command starts and stops them: vok2web
# (the client portal and the agent portal) and kalt2web (the booking portal), in the
# background, listening on loopback only.
#
#   scripts/portals.sh start DB   starts both against database DB of the private server and
#                                 waits until every portal answers (exit 1 if one does not)
#   scripts/portals.sh stop       stops the copies that "start" started
#
#   VOK_CLIENT_PORT, VOK_AGENT_PORT, VOK_BOOKING_PORT   the ports (8888, 8881, 8882)
#   VOK_PORTAL_PROGRAMS   the folder of vok2web and kalt2web (default build-release/web)
#   VOK_PORTAL_DIR        their folder: daily logs, output, locks and process ids
#                         (default var/portals)
#   VOK_DB_CONNECTION     the connection string, when not the private server's DB
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
action="${1:-}"
programs="${VOK_PORTAL_PROGRAMS:-$root/build-release/web}"
dir="${VOK_PORTAL_DIR:-$root/var/portals}"
client_port="${VOK_CLIENT_PORT:-8888}"
agent_port="${VOK_AGENT_PORT:-8881}"
booking_port="${VOK_BOOKING_PORT:-8882}"
names=(vok2web kalt2web)

# The process of a pid file, when it is still the portal program it was started as.
running_pid() {
  local file="$dir/$1.pid" pid
  [ -f "$file" ] || return 1
  pid="$(cat "$file")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ "$(basename "$(readlink "/proc/$pid/exe" 2>/dev/null)")" = "$1" ] || return 1
  echo "$pid"
}

stop_portals() {
  local name pid waited
  for name in "${names[@]}"; do
    if pid="$(running_pid "$name")"; then
      kill -TERM "$pid" 2>/dev/null || true
      # SIGTERM lets the request threads finish; a copy that hangs is killed after 15 s.
      for waited in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/$name.pid"
  done
}

# Whether something listens on the loopback port (bash's own connect: no client needed).
answers() { timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2> /dev/null; }

start_portals() {
  local db="$1" name port
  for port in "$client_port" "$agent_port" "$booking_port"; do
    if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
      echo "The portal port \"$port\" is not a port number." >&2
      return 2
    fi
  done
  if [ "$(printf '%s\n' "$client_port" "$agent_port" "$booking_port" | sort -u | wc -l)" != 3 ]; then
    echo "The client, agent and booking portals need three different ports." >&2
    return 2
  fi
  # Copies a run command left behind (one that was killed) go first; then every port
  # must be free.
  mkdir -p "$dir"
  chmod 700 "$dir"
  stop_portals
  for port in "$client_port" "$agent_port" "$booking_port"; do
    if answers "$port"; then
      echo "Port $port is taken already (portals of another copy?): the portals are not started." >&2
      echo "Choose others with VOK_CLIENT_PORT, VOK_AGENT_PORT and VOK_BOOKING_PORT." >&2
      return 1
    fi
  done
  if [ -z "${VOK_DB_CONNECTION:-}" ]; then
    VOK_DB_CONNECTION="$("$root/scripts/odbc-connection.sh" "$db")"
  fi
  # The connection string goes in the environment, never on a command line; the programs
  # keep their logs and locks in the portal folder, apart from an installed service's.
  export VOK_DB_CONNECTION VOK_SERVICE_HOME="$dir" VOK_LOCK_DIR="$dir"
  local pids=()
  "$programs/vok2web" /silent --client-port "$client_port" --agent-port "$agent_port" \
    --listen 127.0.0.1 > "$dir/vok2web.out" 2>&1 < /dev/null &
  pids+=($!)
  "$programs/kalt2web" /silent --port "$booking_port" --listen 127.0.0.1 \
    > "$dir/kalt2web.out" 2>&1 < /dev/null &
  pids+=($!)
  echo "${pids[0]}" > "$dir/vok2web.pid"
  echo "${pids[1]}" > "$dir/kalt2web.pid"
  # Until every port answers. A copy that ends meanwhile, or a port that stays silent,
  # stops both (by the process ids just started: these are this script's children).
  local problem=""
  for port in "$client_port" "$agent_port" "$booking_port"; do
    for _ in $(seq 1 300); do
      answers "$port" && continue 2
      for i in 0 1; do
        if ! kill -0 "${pids[$i]}" 2>/dev/null; then
          local status=0
          wait "${pids[$i]}" || status=$?
          problem="${names[$i]} stopped at its start (exit status $status)"
          break 3
        fi
      done
      sleep 0.1
    done
    problem="the portal on port $port did not answer within 30 seconds"
    break
  done
  [ -z "$problem" ] && return 0
  kill -TERM "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  rm -f "$dir/vok2web.pid" "$dir/kalt2web.pid"
  echo "The portals are not started: $problem." >&2
  for name in "${names[@]}"; do
    tail -n 20 "$dir/$name.out" "$dir/${name}_"*.log >&2 2>/dev/null || true
  done
  return 1
}

case "$action" in
  start)
    [ $# -eq 2 ] || { echo "usage: $0 start DB | stop" >&2; exit 2; }
    start_portals "$2"
    ;;
  stop) stop_portals ;;
  *)
    echo "usage: $0 start DB | stop" >&2
    exit 2
    ;;
esac
