# The outside services of the demo, all on this machine and stopped when the demo ends: the
# stand-ins on 127.0.0.1 over HTTPS (certificate of the demo's authority) and a CUPS daemon of
# its own with printers that write to files (the tests' daemon, tests/support/cups_daemon.sh).
# Needs: $build, $here, $work, $credentials.

standin_pids=()
services="$work/services"

# start_standin NAME PROGRAM [ARG]...: starts a stand-in on a free port and waits until it
# listens; its address is then "https://127.0.0.1:$(port_of NAME)", its requests in NAME.log.
start_standin() {
    local name=$1 program=$2
    shift 2
    mkdir -p "$services"
    "$build/bin/$program" "$@" --port-file "$services/$name.port" --log "$services/$name.log" \
        --certificate "$credentials/server.pem" --key "$credentials/server.key" >"$services/$name.out" 2>&1 &
    standin_pids+=($!)
    for _ in $(seq 200); do [ -s "$services/$name.port" ] && return 0; sleep 0.05; done
    printf '!! the %s stand-in did not start: %s\n' "$name" "$(cat "$services/$name.out")"
    return 1
}
port_of() { tr -d '\n' <"$services/$1.port"; }
address_of() { printf 'https://127.0.0.1:%s' "$(port_of "$1")"; }

# The print daemon; printing programs started from here reach it (CUPS_SERVER) and keep their
# user settings (the default printer) in the demo folder.
start_print_daemon() {
    cups="$work/cups"
    bash "$here/tests/support/cups_daemon.sh" start "$cups" >/dev/null
    if [ -e "$cups/unavailable" ]; then
        printf '!! no print daemon: %s\n' "$(cat "$cups/unavailable")"
        return 1
    fi
    mkdir -p "$work/home"
    export CUPS_SERVER
    CUPS_SERVER=$(cat "$cups/server")
    export HOME="$work/home" CUPS_SERVERROOT="$work/home"
    unset PRINTER LPDEST
}
# What the printer has written so far (its queue's output).
printer_output() { printf '%s' "$cups/out/$1.txt"; }

stop_services() {
    local pid
    for pid in "${standin_pids[@]}" ${display_pid:-}; do kill "$pid" 2>/dev/null || true; done
    for pid in "${standin_pids[@]}" ${display_pid:-}; do wait "$pid" 2>/dev/null || true; done
    standin_pids=()
    [ -z "${cups:-}" ] || bash "$here/tests/support/cups_daemon.sh" stop "$cups"
}

# print_jobs WHAT: the print jobs queued since the last call, written in the summary under WHAT
# (a step fails when there is none).
known_jobs=
print_jobs() {
    local jobs new
    jobs=$(lpstat -W all -o 2>/dev/null | awk '{print $1}' | sort -u)
    new=$(comm -13 <(printf '%s\n' "$known_jobs") <(printf '%s\n' "$jobs") | grep . | paste -sd ' ') || true
    known_jobs=$jobs
    check "$1 reached the print queue" test -n "$new"
    [ -z "$new" ] || summary_add "Printed: $1" "print job $new"
}
