#!/bin/bash
# The tests' own CUPS daemon: started once before the tests that print for real and stopped
# after them (a CTest fixture). It listens on a private socket only, keeps its configuration,
# queues and logs in its own folder, and has its own printers, each writing what it prints to a
# file under out/ through a backend of its own:
#
#   Oficina      the daemon's default printer
#   Etiquetas    labels printed through the driver
#   Informes     reports; stopped, so that jobs wait in its queue
#   EnEspera     stopped, for spooler tests that look at the queued job
#   Reservada    stopped, never printed on
#   Avisos       ready, and reporting the warning that its toner is low
#   Listados     ready, for reports printed through the driver on a chosen printer
#   Facturas     ready, for CFD printouts through the driver on the user's chosen default
#
#   cups_daemon.sh start <folder>   writes the socket's path to <folder>/server; writes
#                                   <folder>/unavailable with the reason when the daemon cannot be
#                                   started, and still succeeds, so that the tests skip saying why
#                                   (under CI it fails instead: service_rule.sh)
#   cups_daemon.sh stop <folder>
#
# ADDIN_CUPSD names the daemon program to copy instead of /usr/sbin/cupsd.
#
# A socket's path may not exceed about a hundred bytes, less than a build folder's path may take,
# so the socket lives in a short folder of its own under /tmp.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/service_rule.sh"
action=${1:?start or stop}
root=${2:?folder}
daemon=${ADDIN_CUPSD:-/usr/sbin/cupsd}

stop() {
  stop_pid_file "$root/cupsd.pid"
  if [ -f "$root/server" ]; then
    local socket
    socket=$(cat "$root/server")
    rm -f "$root/server"
    case "$socket" in
      /tmp/addin-cups.*/cups.sock) rm -f "$socket"; rmdir "${socket%/cups.sock}" 2>/dev/null ;;
    esac
  fi
  return 0
}

unavailable() {
  echo "$1" > "$root/unavailable"
  service_unavailable "CUPS daemon" "$1" || exit 1
  exit 0
}

if [ "$action" = stop ]; then
  stop
  exit 0
fi

stop
rm -rf "$root"
mkdir -p "$root"/{spool,cache,state,log,tmp,out,bin/backend}
[ -x "$daemon" ] || unavailable "no CUPS daemon program ($daemon); make deps installs it (package cups-daemon)"
socket_folder=$(mktemp -d /tmp/addin-cups.XXXXXX) || unavailable "no temporary folder for the socket"
chmod 755 "$socket_folder"
socket=$socket_folder/cups.sock
echo "$socket" > "$root/server"

# The system's confinement profile for the daemon program, where one is enforced, allows the
# system's own folders only; a copy run from the daemon's folder is not bound by it.
cp "$daemon" "$root/bin/cupsd"

# The daemon runs helpers from its own program folder; only the backend is its own.
ln -s /usr/lib/cups/daemon "$root/bin/daemon"
ln -s /usr/lib/cups/filter "$root/bin/filter"
cat > "$root/bin/backend/tofile" <<'BACKEND'
#!/bin/sh
# A printer that writes each job, as it was sent, at the end of the file its address names
# (tofile:/path). Without arguments it lists no devices.
[ $# -eq 0 ] && exit 0
out="${DEVICE_URI#tofile:}"
if [ -n "${6:-}" ]; then cat "$6" >> "$out"; else cat >> "$out"; fi
BACKEND
# Only the owner may run it: a daemon started as root then runs it as root as well, so it can
# write wherever the build folder is.
chmod 700 "$root/bin/backend/tofile"

cat > "$root/cupsd.conf" <<CONF
Listen $socket
LogLevel info
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$root/cups-files.conf" <<CONF
ServerRoot $root
ServerBin $root/bin
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
Printcap $root/printcap
FileDevice Yes
CONF
{
  printer() {  # name state default [reason]
    local tag=Printer reason=
    [ "$3" = default ] && tag=DefaultPrinter
    [ -n "${4:-}" ] && reason="Reason $4\n"
    : > "$root/out/$1.txt"
    printf "<%s %s>\nDeviceURI tofile:%s\nState %s\n${reason}Accepting Yes\nShared No\n</%s>\n" \
      "$tag" "$1" "$root/out/$1.txt" "$2" "$tag"
  }
  printer Oficina Idle default
  printer Etiquetas Idle no
  printer Informes Stopped no
  printer EnEspera Stopped no
  printer Reservada Stopped no
  printer Avisos Idle no toner-low-warning
  printer Listados Idle no
  printer Facturas Idle no
} > "$root/printers.conf"

setsid "$root/bin/cupsd" -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" \
  < /dev/null > "$root/log/daemon.out" 2>&1 &
echo $! > "$root/cupsd.pid"
for _ in $(seq 100); do
  [ -S "$socket" ] && exit 0
  kill -0 "$(cat "$root/cupsd.pid")" 2>/dev/null || break
  sleep 0.1
done
reason=$(tail -n 3 "$root/log/daemon.out" "$root/log/error_log" 2>/dev/null | tr '\n' ' ')
stop
unavailable "the CUPS daemon did not start: $reason"
