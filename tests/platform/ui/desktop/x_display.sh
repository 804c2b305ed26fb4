#!/bin/bash
# The tests' own virtual display: an X server without a screen (Xvfb), started once before the
# tests that show windows and stopped after them (a CTest fixture). It listens on a local socket
# only and lets in only the holders of its own authority cookie.
#
#   x_display.sh start <folder>   writes the display's name to <folder>/display and its cookie
#                                 to <folder>/xauthority, and makes the clients' private
#                                 runtime folder <folder>/runtime; writes <folder>/unavailable with the
#                                 reason when the display cannot be started, and still succeeds,
#                                 so that the tests say why (under CI it fails instead:
#                                 tests/support/service_rule.sh)
#   x_display.sh stop <folder>
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../../support/service_rule.sh"
action=${1:?start or stop}
root=${2:?folder}

stop() {
  stop_pid_file "$root/xvfb.pid"
  rm -f "$root/display"
  return 0
}

unavailable() {
  echo "$1" > "$root/unavailable"
  service_unavailable "Virtual display" "$1" || exit 1
  exit 0
}

if [ "$action" = stop ]; then
  stop
  exit 0
fi

stop
rm -rf "$root"
mkdir -p "$root/runtime"
chmod 700 "$root/runtime"
command -v Xvfb >/dev/null || unavailable "no Xvfb program; make deps installs it (package xvfb)"
command -v xauth >/dev/null || unavailable "no xauth program; make deps installs it (package xauth)"
command -v setxkbmap >/dev/null || unavailable "no setxkbmap program; make deps installs it (package x11-xkb-utils, with xvfb)"

# The server takes every cookie of its authority file, whatever display the entry names; the
# clients look theirs up by the display's number, added once the server has chosen it.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
auth=$root/xauthority
: > "$auth"
xauth -q -f "$auth" add :0 . "$cookie" || unavailable "xauth cannot write $auth"

# -displayfd: the server takes the first free display number and writes it once it listens.
# -noreset: without it the server starts over each time its last client leaves, and a test
# that connects meanwhile finds no display.
setsid Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -noreset -dpi 96 -screen 0 1600x1200x24 \
  3> "$root/number" < /dev/null > "$root/xvfb.log" 2>&1 &
echo $! > "$root/xvfb.pid"
for _ in $(seq 100); do
  number=$(tr -dc 0-9 < "$root/number")
  if [ -n "$number" ]; then
    xauth -q -f "$auth" add ":$number" . "$cookie" || unavailable "xauth cannot write $auth"
    # A keyboard on which a clerk types Spanish: the US layout with the accented letters and the
    # ñ at AltGr (AltGr+n, AltGr+a, ...), so the tests type them as such a clerk does.
    DISPLAY=":$number" XAUTHORITY="$auth" setxkbmap -layout us -variant altgr-intl ||
      unavailable "setxkbmap cannot set the keyboard's layout (package x11-xkb-utils)"
    echo ":$number" > "$root/display"
    exit 0
  fi
  kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null || break
  sleep 0.1
done
reason=$(tail -n 3 "$root/xvfb.log" 2>/dev/null | tr '\n' ' ')
stop
unavailable "Xvfb did not start: $reason"
