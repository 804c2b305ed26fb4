#!/usr/bin/env bash
# Runs the components through the host driver on a demonstration host database, showing each
# command and what the host would see.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/../.." && pwd)
addin="$build/bin/addin"
work="$build/demo"
rm -rf "$work" && mkdir -p "$work"

step() {
    printf '\n$ addin'; printf ' %q' "$@"; printf '\n'
    "$addin" "$@" || printf '(exit %s)\n' "$?"
}

seeds=()
for seed in "$here"/tests/fixtures/seed/*demo*.sql; do
    [ -e "$seed" ] && seeds+=(--seed "$seed")
done
"$addin" new-db --layout ZVK9 "${seeds[@]}" "$work/host.db"
echo "Demonstration host database: $work/host.db"

for script in "$here"/tools/demo/steps/*.sh; do
    [ -e "$script" ] || continue
    printf '\n== %s ==\n' "$(sed -n 's/^# //p;q' "$script")"
    # shellcheck source=/dev/null
    source "$script"
done
