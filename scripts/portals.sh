#!/usr/bin/env bash
# The web portals beside the desktop, as the run command starts and stops them: vok2web
# (the client portal and the agent portal) and kalt2web (the booking portal), in the
# background, each portal on a local socket of its own, and vokfront, the front server
# (nginx) that alone faces clients: it listens on the portals' ports, ends TLS when the
# settings name a certificate, holds each request to its page's limits and hands it,
# read whole, to its portal (platform/web/front_config.h).
#
#   scripts/portals.sh start DB   starts them against database DB of the private server and
#                                 waits until every portal answers (exit 1 if one does not)
#   scripts/portals.sh status     says which of them run and where nginx listens (exit 3
#                                 when one does not run or a port is not held)
#   scripts/portals.sh stop       stops the copies that "start" started
#
# vokfront ends, failed, when its nginx ends (an installed unit is started again by
# systemd): here a keeper started beside it starts it again, until "stop".
#
# Started by root, nginx's workers run as the system user vokfront and must reach the
# front's folder (the portals' sockets, the bodies nginx buffers, its logs, which they
# open again when they are set aside). The checkout may lie where that user cannot pass
# (root's own home), and its folders' permissions are the person's, so root's front
# folder is one the set-up owns outside it, /var/lib/vokfront/<key of the portal
# folder>, and the portal folder's "front" is a link to it.
#
#   VOK_CLIENT_PORT, VOK_AGENT_PORT, VOK_BOOKING_PORT   the ports (8888, 8881, 8882)
#   VOK_PORTAL_LISTEN     the address the front listens on (default: the setting "Portal
#                         Listen Address", itself 127.0.0.1 when blank)
#   VOK_PORTAL_PROGRAMS   the folder of vok2web, kalt2web and vokfront (default
#                         build-release/web)
#   VOK_PORTAL_DIR        their folder: daily logs, output, locks and process ids, and
#                         "front" with the sockets, nginx's configuration and its logs
#                         (a link to root's front folder, above; default var/portals)
#   VOK_DB_CONNECTION     the connection string, when not the private server's DB
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
action="${1:-}"
programs="${VOK_PORTAL_PROGRAMS:-$root/build-release/web}"
dir="${VOK_PORTAL_DIR:-$root/var/portals}"
client_port="${VOK_CLIENT_PORT:-8888}"
agent_port="${VOK_AGENT_PORT:-8881}"
booking_port="${VOK_BOOKING_PORT:-8882}"
front="$dir/front"
keeper="$dir/vokfront-keeper.pid"
names=(vokfront vok2web kalt2web)

# The process of a pid file, when it is still the portal program it was started as.
running_pid() {
  local file="$dir/$1.pid" pid
  [ -f "$file" ] || return 1
  pid="$(cat "$file")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ "$(basename "$(readlink "/proc/$pid/exe" 2>/dev/null)")" = "$1" ] || return 1
  echo "$pid"
}

# The keeper's process (a copy of this script), while it runs.
running_keeper() {
  local pid
  [ -f "$keeper" ] || return 1
  pid="$(cat "$keeper")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  tr '\0' ' ' 2> /dev/null < "/proc/$pid/cmdline" | grep -q 'portals\.sh' || return 1
  echo "$pid"
}

# SIGTERM lets the request threads finish; a copy that hangs is killed after 15 s.
end_process() {
  local waited
  kill -TERM "$1" 2>/dev/null || true
  for waited in $(seq 1 150); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
}

stop_portals() {
  local name pid
  # The keeper first, or it would start vokfront again.
  if pid="$(running_keeper)"; then end_process "$pid"; fi
  rm -f "$keeper"
  for name in "${names[@]}"; do
    if pid="$(running_pid "$name")"; then end_process "$pid"; fi
    rm -f "$dir/$name.pid"
  done
}

# The kernel's listening sockets on a port, on any address (their inodes).
listeners() {
  awk -v port="$(printf '%04X' "$1")" '$4 == "0A" && substr($2, index($2, ":") + 1) == port { print $10 }' \
    /proc/net/tcp /proc/net/tcp6 2> /dev/null
}
taken() { [ -n "$(listeners "$1")" ]; }

# Waits until the started copies are ready (`ready` says so), or one of them ends:
# "problem" says which, or that they stayed silent.
wait_ready() {
  local what="$1" ready="$2"
  shift 2
  local i
  for _ in $(seq 1 300); do
    $ready && return 0
    for i in "$@"; do
      if ! kill -0 "${pids[$i]}" 2>/dev/null; then
        local status=0
        wait "${pids[$i]}" || status=$?
        problem="${names[$i]} stopped at its start (exit status $status)"
        return 1
      fi
    done
    sleep 0.1
  done
  problem="$what did not answer within 30 seconds"
  return 1
}
start_front() {
  local listen=()
  [ -n "${VOK_PORTAL_LISTEN:-}" ] && listen=(--listen "$VOK_PORTAL_LISTEN")
  "$programs/vokfront" /silent --client-port "$client_port" --agent-port "$agent_port" \
    --booking-port "$booking_port" "${listen[@]}" >> "$dir/vokfront.out" 2>&1 < /dev/null &
  front_pid=$!
  echo "$front_pid" > "$dir/vokfront.pid"
}

# The keeper: once the running vokfront has ended (it is not this process's child), it is
# started again a second later, then waited for, until "stop" ends the keeper (and the
# copy it started). Five starts in a row that end within 10 s each give up, as systemd's
# start limit does: what stops them is then named in vokfront's log.
keep_front() {
  local began quick=0 live=0
  # Ended, it ends the copy it started ($!, set as soon as the copy is), however far that
  # start got.
  trap '[ "$live" = 0 ] || kill -TERM $! 2> /dev/null; exit 0' TERM
  while running_pid vokfront > /dev/null; do sleep 0.5; done
  while [ "$quick" -lt 5 ]; do
    echo "The front server ended; it is started again."
    sleep 1
    began=$SECONDS
    live=1
    start_front
    wait "$front_pid" || true
    live=0
    if [ $((SECONDS - began)) -lt 10 ]; then quick=$((quick + 1)); else quick=0; fi
  done
  echo "The front server ended five times at its start; it is not started again."
  rm -f "$keeper"
}

# What runs, and where nginx listens: each portal's listen address from the
# configuration vokfront wrote, held or not by nginx's master.
status_portals() {
  local name pid ok=0 master own
  for name in vok2web kalt2web vokfront; do
    if pid="$(running_pid "$name")"; then
      echo "$name runs (process $pid)."
    else
      echo "$name does not run."
      ok=3
    fi
  done
  if pid="$(running_keeper)"; then
    echo "vokfront is started again when it ends (keeper process $pid)."
  else
    echo "Nothing starts vokfront again when it ends."
    ok=3
  fi
  master="$(cat "$front/nginx.pid" 2> /dev/null)" || master=""
  if ! [[ "$master" =~ ^[0-9]+$ ]] || [ "$(basename "$(readlink "/proc/$master/exe" 2> /dev/null)")" != nginx ]; then
    echo "nginx does not run."
    return 3
  fi
  echo "nginx runs (master process $master), its folder $(realpath "$front"):"
  own="$(find "/proc/$master/fd" -lname 'socket:*' -printf '%l\n' 2> /dev/null | tr -dc '0-9\n')"
  local portal="" line address port
  while read -r line; do
    if [[ "$line" =~ ^#\ The\ (.+)\ portal\.$ ]]; then
      portal="${BASH_REMATCH[1]}"
    elif [[ "$line" =~ ^listen\ ([^ ;]+) ]]; then
      address="${BASH_REMATCH[1]}"
      port="${address##*:}"
      if [ -n "$own" ] && listeners "$port" | grep -qxF "$own"; then
        echo "  the $portal portal on $address"
      else
        echo "  the $portal portal on $address: not listening"
        ok=3
      fi
    fi
  done < "$front/nginx.conf"
  return "$ok"
}

sockets_ready() { [ -S "$front/client.sock" ] && [ -S "$front/agent.sock" ] && [ -S "$front/booking.sock" ]; }
# Whether nginx itself (its master, whose pid it writes once it listens) holds every
# port, on whatever address it listens: another program answering there is no answer.
ports_ready() {
  local pid own port
  pid="$(cat "$front/nginx.pid" 2> /dev/null)" || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  own="$(find "/proc/$pid/fd" -lname 'socket:*' -printf '%l\n' 2> /dev/null | tr -dc '0-9\n')"
  [ -n "$own" ] || return 1
  for port in "$client_port" "$agent_port" "$booking_port"; do
    listeners "$port" | grep -qxF "$own" || return 1
  done
}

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
  # The front's folder (above): the programs make it, closed to all but its owner and
  # the workers' group, and the workers' user when it is missing.
  local front_dir="$front"
  if [ "$(id -u)" = 0 ]; then
    local key
    key="$(realpath "$dir" | sha256sum | cut -c1-16)"
    front_dir="/var/lib/vokfront/$key"
    mkdir -p /var/lib/vokfront
    chmod 711 /var/lib/vokfront
    [ -L "$front" ] || rm -rf "$front"
    ln -sfn "$front_dir" "$front"
  else
    [ ! -L "$front" ] || rm -f "$front"
    mkdir -p -m 700 "$front"
  fi
  rm -f "$front_dir"/*.sock "$front_dir/nginx.pid"
  for port in "$client_port" "$agent_port" "$booking_port"; do
    if taken "$port"; then
      echo "Port $port is taken already (portals of another copy?): the portals are not started." >&2
      echo "Choose others with VOK_CLIENT_PORT, VOK_AGENT_PORT and VOK_BOOKING_PORT." >&2
      return 1
    fi
  done
  if [ -z "${VOK_DB_CONNECTION:-}" ]; then
    VOK_DB_CONNECTION="$("$root/scripts/odbc-connection.sh" "$db")"
  fi
  # The connection string goes in the environment, never on a command line; the programs
  # keep their logs and locks in the portal folder, apart from an installed service's, and
  # the sockets and the front's files in its "front" folder.
  export VOK_DB_CONNECTION VOK_SERVICE_HOME="$dir" VOK_LOCK_DIR="$dir" VOK_FRONT_DIR="$front_dir"
  pids=(0)
  "$programs/vok2web" /silent > "$dir/vok2web.out" 2>&1 < /dev/null &
  pids+=($!)
  "$programs/kalt2web" /silent > "$dir/kalt2web.out" 2>&1 < /dev/null &
  pids+=($!)
  echo "${pids[1]}" > "$dir/vok2web.pid"
  echo "${pids[2]}" > "$dir/kalt2web.pid"
  problem=""
  if wait_ready "the portals' sockets" sockets_ready 1 2; then
    : > "$dir/vokfront.out"
    start_front
    pids[0]=$front_pid
    # Until nginx holds every port. A copy that ends meanwhile (the front names a port
    # another program took), or a port that stays silent, stops all (by the process ids
    # just started: this script's children).
    if wait_ready "the front server" ports_ready 0 1 2; then
      keep_front >> "$dir/vokfront.out" 2>&1 < /dev/null &
      echo $! > "$keeper"
      return 0
    fi
  fi
  for i in 0 1 2; do [ "${pids[$i]}" != 0 ] && kill -TERM "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$dir/vokfront.pid" "$dir/vok2web.pid" "$dir/kalt2web.pid"
  echo "The portals are not started: $problem." >&2
  for name in "${names[@]}"; do
    tail -n 20 "$dir/$name.out" "$dir/${name}_"*.log >&2 2>/dev/null || true
  done
  tail -n 20 "$front/error.log" >&2 2>/dev/null || true
  return 1
}

case "$action" in
  start)
    [ $# -eq 2 ] || { echo "usage: $0 start DB | status | stop" >&2; exit 2; }
    start_portals "$2"
    ;;
  status) status_portals ;;
  stop) stop_portals ;;
  *)
    echo "usage: $0 start DB | status | stop" >&2
    exit 2
    ;;
esac
