#!/bin/bash
# The one rule for the tests' own real services (the CUPS daemon, the PostgreSQL cluster, a
# virtual display...), for the scripts that start them; service_rule.h is the same rule for the
# tests. A service that cannot start is said, with the reason; the tests that need it then skip
# saying why. Under CI (the environment variable CI set, as CI systems set it, to anything but
# empty, 0, false or no) it fails instead: a green run there has reached every service.
#
#   . "$(dirname "$0")/service_rule.sh"       (from a script beside it)
#   service_unavailable "PostgreSQL cluster" "$reason" || exit 1
#   exit 0

under_ci() {
  case "${CI:-}" in
    "" | 0 | false | False | FALSE | no | No | NO) return 1 ;;
    *) return 0 ;;
  esac
}

# service_unavailable NAME REASON: prints why; returns 1 under CI, else 0.
service_unavailable() {
  echo "$1 unavailable: $2" >&2
  if under_ci; then
    echo "CI is set: a test service that cannot start fails the run." >&2
    return 1
  fi
  return 0
}

# stop_pid_file FILE: ends the process whose number FILE holds, if any (asked first, made after
# five seconds), and removes FILE.
stop_pid_file() {
  [ -f "$1" ] || return 0
  local pid
  pid=$(cat "$1")
  rm -f "$1"
  if kill "$pid" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
  fi
  return 0
}
