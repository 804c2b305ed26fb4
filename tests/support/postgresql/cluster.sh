#!/bin/bash
# A throwaway PostgreSQL cluster for the tests that reach a server engine.
#   cluster.sh start STATE_DIR   initdb + pg_ctl start on 127.0.0.1 and a private socket folder
#   cluster.sh stop STATE_DIR    pg_ctl stop, and the cluster's files removed
# "start" always ends with STATE_DIR/cluster.env: STATUS=ready with the address, the account and
# the ODBC driver, or STATUS=unavailable with the reason, so that the tests can say why they skip;
# under CI a cluster that cannot start fails "start" (service_rule.sh).
# initdb refuses to run as root: as root, the cluster runs as the "postgres" account.
# ADDIN_POSTGRESQL_BIN names the folder of the server programs (initdb, pg_ctl) to use instead of
# the newest of the Debian packages'.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../service_rule.sh"
command=${1:-}
state=${2:-}
[ -n "$command" ] && [ -n "$state" ] || { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }
env_file=$state/cluster.env

# Runs a program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u "$owner" -- "$@"; else "$@"; fi
}

unavailable() {
  printf 'STATUS=unavailable\nREASON=%s\n' "$1" >"$env_file"
  service_unavailable "PostgreSQL cluster" "$1" || exit 1
  exit 0
}

stop_cluster() {
  [ -f "$env_file" ] || return 0
  local dir bin
  dir=$(sed -n 's/^CLUSTER_DIR=//p' "$env_file")
  bin=$(sed -n 's/^BIN_DIR=//p' "$env_file")
  owner=$(sed -n 's/^OWNER=//p' "$env_file")
  if [ -n "$dir" ] && [ -d "$dir" ]; then
    [ -f "$dir/data/postmaster.pid" ] && (cd "$dir" && as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1)
    rm -rf "$dir"
  fi
  rm -f "$env_file" "$state/odbcinst.ini"
}

case "$command" in
stop)
  stop_cluster
  exit 0
  ;;
start) ;;
*) echo "unknown command: $command" >&2; exit 2 ;;
esac

mkdir -p "$state"
stop_cluster  # a cluster left by an interrupted run

# The Debian packages' programs, newest version first; never whatever else is on the PATH.
bin=${ADDIN_POSTGRESQL_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
[ -n "$bin" ] && [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] || unavailable "no PostgreSQL server programs in ${bin:-/usr/lib/postgresql/<version>/bin}"
driver=$(ls /usr/lib/*/odbc/psqlodbcw.so /usr/lib/odbc/psqlodbcw.so 2>/dev/null | head -n 1)
[ -n "$driver" ] || unavailable "no PostgreSQL ODBC driver (psqlodbcw.so)"

owner=$(id -un)
if [ "$(id -u)" = 0 ]; then
  id postgres >/dev/null 2>&1 || unavailable "running as root and there is no postgres account to run the cluster"
  owner=postgres
fi

dir=$(mktemp -d /tmp/addin-pg.XXXXXX) || unavailable "no temporary folder"
chmod 755 "$dir"
cd "$dir"  # the owner may not enter the folder the tests run from
mkdir -p "$dir/data" "$dir/socket"
head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$dir/password"
chmod 600 "$dir/password"
user=orrick_test
[ "$(id -u)" = 0 ] && chown -R "$owner" "$dir"

if ! as_owner "$bin/initdb" -D "$dir/data" -U "$user" --pwfile="$dir/password" -A scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1; then
  reason="initdb failed: $(tail -n 1 "$dir/initdb.log")"
  rm -rf "$dir"
  unavailable "$reason"
fi

printf 'STATUS=starting\nCLUSTER_DIR=%s\nBIN_DIR=%s\nOWNER=%s\n' "$dir" "$bin" "$owner" >"$env_file"
# A free port: another run on this machine may hold one.
for attempt in $(seq 1 20); do
  port=$((20000 + (RANDOM % 20000)))
  if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
       -o "-c listen_addresses=127.0.0.1 -p $port -k $dir/socket -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=40" \
       start >/dev/null 2>&1; then
    # The driver as the tests name it, without the communication log the package turns on.
    printf '[PostgreSQL Unicode]\nDriver=%s\nCommLog=0\nDebug=0\n' "$driver" >"$state/odbcinst.ini"
    cat >"$env_file" <<END
STATUS=ready
CLUSTER_DIR=$dir
BIN_DIR=$bin
OWNER=$owner
HOST=127.0.0.1
PORT=$port
USER=$user
PASSWORD_FILE=$dir/password
DRIVER={PostgreSQL Unicode}
ODBCSYSINI=$state
END
    echo "PostgreSQL cluster ready on 127.0.0.1:$port"
    exit 0
  fi
done
reason="the server did not start: $(tail -n 1 "$dir/server.log" 2>/dev/null)"
stop_cluster
mkdir -p "$state"
unavailable "$reason"
