#!/usr/bin/env bash
# Measures the shell's start under Xvfb with a private session bus: the time from the start of the
# process to the first drawing of the main window and to the page's content showing in it, and the
# resident memory of the shell and of its web processes. Usage: startup.sh <build directory> [runs]
# Needs the targets zenmora, zenmora-e2e-host and zenmora-e2e-x11.
set -uo pipefail

build=${1:?usage: startup.sh <build directory> [runs]}
runs=${2:-3}
app=$build/shell/src/linux/zenmora
tools=$build/shell/tests/e2e
work=$(mktemp -d /tmp/zenmora-bench.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/desktop.sh"
trap 'stop_desktop; rm -rf "$work"' EXIT
start_desktop "$work" "$tools/zenmora-e2e-host" || exit 1

rss_mib() { awk '/^VmRSS/ { printf "%d", $2 / 1024 }' "/proc/$1/status" 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

for run in $(seq "$runs"); do
    rm -rf "$work/home"
    mkdir -p "$work/home"
    start=$(now_ms)
    HOME=$work/home NO_AT_BRIDGE=1 ZENMORA_STARTUP_TRACE=1 "$app" >"$work/app.log" 2>&1 &
    pid=$!
    content=
    for _ in $(seq 600); do
        if (($("$tools/zenmora-e2e-x11" colours main) > 20)); then
            content=$(($(now_ms) - start))
            break
        fi
        sleep 0.05
    done
    sleep 2
    drawn=$(sed -n 's/^zenmora: main window first drawn \([0-9]*\) ms after start$/\1/p' "$work/app.log")
    line="run $run: main window first drawn ${drawn:-?} ms, content showing by ${content:-?} ms;"
    line+=" resident memory: zenmora $(rss_mib "$pid") MiB"
    for child in $(pgrep -P "$pid"); do line+=", $(cat "/proc/$child/comm") $(rss_mib "$child") MiB"; done
    echo "$line"
    kill "$pid"
    wait "$pid" 2>/dev/null
done
