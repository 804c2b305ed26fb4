# The demo's calls of the host driver, each under a title, and its record of what each job gave.
# Needs: $build (the build folder), $work (the demo folder).

# Every call of the host driver goes through here. With a driver that has the desktop presenter
# (its usage names --screenshots) and a virtual display, each window a call opens is also saved
# as a picture, in a numbered folder of the call's own under $pictures (index.txt names the step
# of each).
pictures="$work/pictures"
screenshots=false
calls=0
use_desktop_presenter() {
    local usage
    usage=$("$build/bin/addin" 2>&1 || true)
    grep -q -- '--screenshots' <<<"$usage" || return 0
    command -v Xvfb >/dev/null || return 0
    Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    display_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || return 0
    export DISPLAY=":$(tr -d '\n' <"$work/display")"
    # The toolkit wants a private runtime folder and warns on every call without one; windows go
    # to this display even from a desktop that speaks Wayland.
    mkdir -p -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    screenshots=true
}
addin() {
    if $screenshots; then
        local folder
        folder=$(printf '%s/%03d' "$pictures" "$calls")
        mkdir -p "$folder"
        printf '%03d %s\n' "$calls" "$step_title" >>"$pictures/index.txt"
        "$build/bin/addin" --gui --screenshots "$folder" "$@"
    else
        "$build/bin/addin" "$@"
    fi
}

# A text with the paths of the demo folder and of the sources shortened.
shortened() {
    local text=${1//"$work/"/}
    printf '%s\n' "${text//"$here/"/}"
}

# The command as the reader would type it.
show_call() {
    shortened "\$ addin$(printf ' %q' "$@")"
}

failed_steps=0
job_out=
step_title=

# Each call is a step: numbered, under its title.
begin_step() {
    calls=$((calls + 1))
    step_title=$1
    printf '\n-- %s\n' "$step_title"
}

# job TITLE ARG...: a call that must succeed: it ends with status 0 and writes no "ERROR" line.
# What it wrote stays in $job_out.
job() {
    local title=$1 out status=0
    shift
    begin_step "$title"
    show_call "$@"
    out=$(addin "$@" 2>&1) || status=$?
    job_out=$out
    [ -z "$out" ] || shortened "$out"
    if [ "$status" -ne 0 ] || grep -q '^ERROR' <<<"$out"; then
        printf '!! this step failed (exit %s)\n' "$status"
        failed_steps=$((failed_steps + 1))
        summary_add "FAILED" "$title"
    fi
    spanish_boxes "$title" "$out"
}

# spanish_boxes TITLE OUTPUT: every box and window the call showed speaks to the clerk in
# Spanish; one with an English sentence (words no Spanish text has, outside the names it quotes)
# fails the step.
spanish_boxes() {
    local english
    english=$(grep -E '^(MSGBOX|INPUTBOX|FORM) ' <<<"$2" | sed "s/'[^']*'//g; s/\"[^\"]*\"//g" |
        grep -iwE 'the|is|are|not|of|and|to|with|was|cannot|could|missing|failed|mismatch|configured|invalid' || true)
    [ -n "$english" ] || return 0
    printf '!! a box speaks English: %s\n' "$(shortened "$english")"
    failed_steps=$((failed_steps + 1))
    summary_add "FAILED" "$1: a box speaks English"
}

# refusal TITLE ARG...: a call that is refused on purpose; a refusal raised to the host is
# shown as such.
refusal() {
    local out
    begin_step "Refusal shown on purpose: $1"
    shift
    show_call "$@"
    out=$(addin "$@" 2>&1) || true
    [ -z "$out" ] || shortened "$out" | sed 's/^ERROR \(-\{0,1\}[0-9]*\): /refused (error \1): /; s/^ERROR: /refused: /'
    spanish_boxes "$step_title" "$out"
}

# A check of the demo's own: its failure counts as a failed step.
check() {
    local title=$1
    shift
    if "$@"; then
        printf '   ok: %s\n' "$title"
    else
        printf '!! check failed: %s\n' "$title"
        failed_steps=$((failed_steps + 1))
        summary_add "FAILED" "$title"
    fi
}

# summary_add JOB RESULT: one entry of the closing summary.
summary_add() {
    printf '%s\t%s\n' "$1" "$(shortened "$2")" >>"$work/summary.txt"
}
# The summary: each job, and its result beside it or, for a long name, under it.
print_summary() {
    local name result
    while IFS=$'\t' read -r name result; do
        if [ ${#name} -le 40 ]; then
            printf '%-40s  %s\n' "$name" "$result"
        else
            printf '%s\n%-40s  %s\n' "$name" "" "$result"
        fi
    done <"$work/summary.txt"
}

section() {
    printf '\n== %s ==\n' "$1"
}
