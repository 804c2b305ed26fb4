#!/bin/bash
# The rule of service_rule.sh on the fixtures that start real services (the PostgreSQL cluster,
# the CUPS daemon, the virtual display): with no way to start its service, a fixture's "start"
# succeeds and says why (the tests then skip), except under CI, where it fails, and with it every
# test that needs the service.
#   service_rule_test.sh SUPPORT_FOLDER SCRATCH_FOLDER
set -u
support=${1:?support folder}
scratch=${2:?scratch folder}
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0

# expect STATUS WHAT COMMAND...: the command ends with that status.
expect() {
  local want=$1 what=$2
  shift 2
  "$@" >"$scratch/out.txt" 2>&1
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: exit status $got, expected $want"
    sed 's/^/    /' "$scratch/out.txt"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

missing=$scratch/no-such-program
# Programs for a PATH without the display server.
tools=$scratch/tools
mkdir -p "$tools"
for program in rm mkdir chmod dirname cat sleep seq; do ln -s "$(command -v "$program")" "$tools/$program"; done
shell=$(command -v bash)
for ci in "" false true 1; do
  want=0
  [ "$ci" = true ] || [ "$ci" = 1 ] && want=1
  expect "$want" "PostgreSQL cluster, CI='$ci'" \
    env CI="$ci" ADDIN_POSTGRESQL_BIN="$missing" bash "$support/postgresql/cluster.sh" start "$scratch/pg-$ci"
  grep -q '^STATUS=unavailable' "$scratch/pg-$ci/cluster.env" ||
    { echo "FAIL: PostgreSQL cluster, CI='$ci': the reason is not recorded"; failures=$((failures + 1)); }
  expect "$want" "CUPS daemon, CI='$ci'" \
    env CI="$ci" ADDIN_CUPSD="$missing" bash "$support/cups_daemon.sh" start "$scratch/cups-$ci"
  [ -s "$scratch/cups-$ci/unavailable" ] ||
    { echo "FAIL: CUPS daemon, CI='$ci': the reason is not recorded"; failures=$((failures + 1)); }
  expect "$want" "virtual display, CI='$ci'" \
    env CI="$ci" PATH="$tools" "$shell" "$support/../platform/ui/desktop/x_display.sh" start "$scratch/x-$ci"
  [ -s "$scratch/x-$ci/unavailable" ] ||
    { echo "FAIL: virtual display, CI='$ci': the reason is not recorded"; failures=$((failures + 1)); }
done
# Without CI set at all, as on a developer's machine.
expect 0 "PostgreSQL cluster, CI unset" \
  env -u CI ADDIN_POSTGRESQL_BIN="$missing" bash "$support/postgresql/cluster.sh" start "$scratch/pg-unset"

rm -rf "$scratch"
[ "$failures" = 0 ]
