#!/usr/bin/env bash
# What Zenmora costs at rest and at start beside two yardsticks run on the same desktop in the same
# rounds: a bare GTK window with one WebKitGTK view showing the main window's text as a static page
# (zenmora-reference-view), and a bare GTK program with a minimal status item
# (zenmora-reference-item). Under Xvfb with a private session bus and the test host; the three take
# turns in every round (the order reversed every other round), and each figure is the median of the
# rounds. Prints the rows of the weight table.
#   weight.sh <build directory> [rounds]      (ZM_WEIGHT_IDLE: seconds of idle measured, default 60)
# ZM_WEIGHT_BASELINE=<another build directory> runs that build's Zenmora in the same rounds too, and
# prints its figures in extra lines, so that a change is judged against the build before it.
# ZM_WEIGHT_THREADS=<path> writes <path>.<program> for each program measured: the threads that woke
# in the idle window of each round and the seconds they woke in (see zenmora-weight-probe).
# The idle window is whole minutes by default, so that the pages' once-a-minute timers fall into it
# exactly once for every program; each round's line names the processes that woke.
# Needs the targets zenmora, zenmora-e2e-host, zenmora-weight-probe, zenmora-reference-view and
# zenmora-reference-item, and the built page (ui/dist).
set -uo pipefail

build=${1:?usage: weight.sh <build directory> [rounds]}
rounds=${2:-5}
idle=${ZM_WEIGHT_IDLE:-60}
# ZM_WEIGHT_SETTLE moves the start of the measured idle window later (default 10 s after the start),
# for a look at the quiet that follows the start-up; the table's figures are those of the default.
settle=${ZM_WEIGHT_SETTLE:-10}
threads=${ZM_WEIGHT_THREADS:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$here/../..
app=$build/shell/src/linux/zenmora
probe=$build/shell/bench/zenmora-weight-probe
view=$build/shell/bench/zenmora-reference-view
item=$build/shell/bench/zenmora-reference-item
baseline=${ZM_WEIGHT_BASELINE:+$ZM_WEIGHT_BASELINE/shell/src/linux/zenmora}
for program in "$app" ${baseline:+"$baseline"} "$probe" "$view" "$item" "$build/shell/tests/e2e/zenmora-e2e-host"; do
    [[ -x $program ]] || { echo "weight: $program is not built" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zenmora-weight.XXXXXX)
source "$root/shell/tests/e2e/desktop.sh"
trap 'stop_desktop; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# The main window's text as a static page, frozen from the built page in the same zone and language.
export TZ=Europe/Kyiv LANG=C.UTF-8 LANGUAGE=en_US NO_AT_BRIDGE=1
(cd "$root/ui" && node scripts/static-page.mjs "$work/static") || { echo "weight: no static page" >&2; exit 1; }
start_desktop "$work" "$build/shell/tests/e2e/zenmora-e2e-host" || exit 1
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# measure <name> <probe options…> -- <program…>: one start in a fresh home; appends the figures.
measure() {
    local name=$1
    shift
    rm -rf "$work/home"
    mkdir -p "$work/home"
    local line
    line=$(HOME=$work/home ZM_WEIGHT_THREADS=${threads:+$threads.$name} "$probe" "$@" 2>>"$work/$name.log") || { echo "weight: $name failed" >&2; cat "$work/$name.log" >&2; exit 1; }
    echo "$line" >>"$work/$name.figures"
    echo "  $name: $line" >&2
}

zenmora_of() { measure "$1" --item --title --role main --settle "$settle" --idle "$idle" -- "$2" --status-title=label; }
# The baseline, when given, takes turns with this build: before it in odd rounds, after in even.
zenmora() {
    if [[ -z $baseline ]]; then
        zenmora_of zenmora "$app"
    elif ((round % 2)); then
        zenmora_of baseline "$baseline"; zenmora_of zenmora "$app"
    else
        zenmora_of zenmora "$app"; zenmora_of baseline "$baseline"
    fi
}
reference_view() {
    measure view --role main --settle "$settle" --idle "$idle" -- "$view" "$work/static/main.html"
}
reference_item() { measure item --item --settle 2 --idle 0 -- "$item"; }

echo "weight: $rounds rounds, idle measured for $idle s; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for round in $(seq "$rounds"); do
    echo "round $round" >&2
    if ((round % 2)); then
        zenmora; reference_view; reference_item
    else
        reference_item; reference_view; zenmora
    fi
done
echo "weight: load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# median <name> <field>: the median of a figure over the rounds.
median() {
    sed -n "s/.*\b$2=\([-0-9.]*\).*/\1/p" "$work/$1.figures" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a >= 0) printf "%.2f", a / b; else print "?" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
per_minute() { awk -v v="$1" -v s="$idle" 'BEGIN { printf "%.0f", v * 60 / s }'; }

z_pss=$(median zenmora pss_kib) r_pss=$(median view pss_kib)
z_anon=$(median zenmora anon_kib) r_anon=$(median view anon_kib)
z_cpu=$(per_minute "$(median zenmora cpu_ms)") r_cpu=$(per_minute "$(median view cpu_ms)")
z_wake=$(per_minute "$(median zenmora wakeups)") r_wake=$(per_minute "$(median view wakeups)")
z_item=$(median zenmora registered_ms) r_item=$(median item registered_ms)
z_content=$(median zenmora content_ms) r_content=$(median view content_ms)
z_title=$(median zenmora title_ms)
z_procs=$(median zenmora processes) r_procs=$(median view processes)

echo "| total PSS of the process tree, $settle s after start (and 5 s after drawing) | $(mib "$z_pss") MiB ($z_procs processes) | $(mib "$r_pss") MiB ($r_procs processes) | $(ratio "$z_pss" "$r_pss") | ≤ 1.15 |"
echo "| anonymous PSS | $(mib "$z_anon") MiB | $(mib "$r_anon") MiB | $(ratio "$z_anon" "$r_anon") | ≤ 1.3 |"
echo "| idle CPU per minute / wakeups per minute | $z_cpu ms / $z_wake | $r_cpu ms / $r_wake | $(ratio "$z_cpu" "$r_cpu") / $(ratio "$z_wake" "$r_wake") | ≤ 1.3 |"
echo "| spawn → status item registered on the bus | $z_item ms | $r_item ms | $(ratio "$z_item" "$r_item") | ≤ 1.5 |"
echo "| spawn → page content visible in the main window | $z_content ms | $r_content ms (same text, static) | $(ratio "$z_content" "$r_content") | ≤ 1.05 |"
echo "| spawn → the page's title on the status item | $z_title ms | | | |"
if [[ -n $baseline ]]; then
    b_cpu=$(per_minute "$(median baseline cpu_ms)") b_wake=$(per_minute "$(median baseline wakeups)")
    echo "| (baseline build) idle CPU per minute / wakeups per minute | $b_cpu ms / $b_wake | $r_cpu ms / $r_wake | $(ratio "$b_cpu" "$r_cpu") / $(ratio "$b_wake" "$r_wake") | |"
    echo "| (baseline build) total PSS | $(mib "$(median baseline pss_kib)") MiB | $(mib "$r_pss") MiB | $(ratio "$(median baseline pss_kib)" "$r_pss") | |"
fi
