#!/usr/bin/env bash
# The demonstration: every main job of the four components run through the host driver on
# demonstration host databases, against outside services that all run on this machine for the
# length of the run (stand-ins on 127.0.0.1 over HTTPS, a CUPS daemon of its own), and a
# summary of what each job gave. A few refusals are shown on purpose and say so.
#   run.sh [BUILD [FOLDER]]   BUILD: the build folder (build); FOLDER: where the run writes
#                             everything (BUILD/demo), emptied first
# Ends with status 1 when a step failed.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${2:-$build/demo}
rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd)
issuer_rfc=AAA010101AAA

# shellcheck source=/dev/null
for lib in "$here"/tools/demo/lib/*.sh; do source "$lib"; done
trap stop_services EXIT
: >"$work/summary.txt"

section "Set-up"
# A registry of the components of its own, so that nothing else the build does interferes.
export ADDIN_REGISTRY="$work/components.reg"
"$build/bin/addin" register >/dev/null
make_credentials
echo "certificate authority, HTTPS and seal certificates of this run: credentials/"
start_print_daemon && echo "print daemon: $CUPS_SERVER, its printers write to cups/out/"
use_desktop_presenter
seeds=()
for seed in "$here"/tests/fixtures/seed/*demo*.sql; do seeds+=(--seed "$seed"); done
"$build/bin/addin" new-db --layout ZVK9 "${seeds[@]}" "$work/host.db" >/dev/null
echo "host database (ZVK9): host.db"
# The components' configuration files and the authority they trust; files are "opened" by a
# stand-in that writes their names down, mail is prepared in a folder, reports are printed with
# lp on the demo's print daemon.
export ADDIN_CONFIG_DIR="$work/config" ADDIN_HTTP_CA_BUNDLE="$credentials/ca.pem"
mkdir -p "$ADDIN_CONFIG_DIR"
opened_log="$work/opened.log"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$opened_log" >"$work/opener.sh"
chmod +x "$work/opener.sh"
export ADDIN_OPENER="$work/opener.sh" ADDIN_MAIL_DISPLAYFOLDER="$work/mail"
printf 'PrintProgram=%s\n' "$(command -v lp)" >"$ADDIN_CONFIG_DIR/Brantly.conf"

for script in "$here"/tools/demo/steps/*.sh; do
    # shellcheck source=/dev/null
    source "$script"
done

stop_services
section "Summary"
print_summary
echo
echo "Everything the run wrote is in $work:"
echo "  host.db, sellaro/zvk9.db, sellaro/qn.db   the host databases"
echo "  sellaro/CFD/, sellaro/qn-CFD/             the CFDI, PDF and HTML files stamped by Sellaro"
echo "  cups/out/Oficina.txt                      the print queue's output"
if $screenshots; then
    echo "  pictures/                                 every window the run opened"
else
    echo "  (no pictures of the windows: this build's driver has no desktop presenter, or no virtual display is installed)"
fi
if [ "$failed_steps" -gt 0 ]; then
    echo "The demonstration FAILED: $failed_steps step(s) did not end as they should (marked !! above)."
    exit 1
fi
echo "Every step ended as it should."
