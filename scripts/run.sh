#!/usr/bin/env bash
# Builds Zenmora and starts it. In a desktop session the app simply runs there. On a machine without
# a display it runs under Xvfb with a private session bus and a small status-area host, presses the
# status item once, saves pictures of the main window and the panel under build/run/, prints the
# status item's title and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

# The page is built first, so the app embeds the real one.
if [[ -f ui/package.json ]]; then
    (cd ui && npm run build --silent)
fi
cmake --preset release >/dev/null
targets=(zenmora)
headless=
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    headless=1
    targets+=(zenmora-e2e-host zenmora-e2e-x11)
fi
cmake --build --preset release --target "${targets[@]}"
app=build/release/shell/src/linux/zenmora

if [[ -z $headless ]]; then
    exec "$app" "$@"
fi

tools=build/release/shell/tests/e2e
out=build/run
rm -rf "$out"
mkdir -p "$out/home" "$out/runtime"
chmod 700 "$out/runtime"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if declare -F stop_desktop >/dev/null; then stop_desktop || true; fi
}
trap cleanup EXIT
die() {
    echo "run: $*" >&2
    echo "run: the app's output is in $out/zenmora.log" >&2
    exit 1
}
# wait_for <file> <extended pattern> <seconds>
wait_for() {
    local deadline=$((SECONDS + $3))
    until grep -qE -- "$2" "$1" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}
mapped() { "$tools/zenmora-e2e-x11" windows | awk -v role="$1" '$1 == role && $2 == "mapped" { found = 1 } END { exit !found }'; }
wait_mapped() {
    local deadline=$((SECONDS + $2))
    until mapped "$1"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}
# The web view paints a moment after its window appears: a window of one or two colours shows
# nothing yet.
wait_drawn() {
    local deadline=$((SECONDS + $2))
    until (($("$tools/zenmora-e2e-x11" colours "$1") > 20)); do
        ((SECONDS < deadline)) || return 1
        sleep 0.3
    done
}

echo "run: no display here; starting Zenmora under Xvfb with a private session bus"
source shell/tests/e2e/desktop.sh
start_desktop "$out" "$tools/zenmora-e2e-host" || die "no desktop to run in"

HOME=$PWD/$out/home XDG_RUNTIME_DIR=$PWD/$out/runtime NO_AT_BRIDGE=1 \
    "$app" "$@" >"$out/zenmora.log" 2>&1 &
pids+=($!)

wait_for "$out/host.log" "^registered " 20 || die "the status item did not appear"
wait_mapped main 20 || die "the main window did not appear"
# The title keeper sends the first title soon after the page starts.
wait_for "$out/host.log" '^label [^…]' 15 || true
wait_drawn main 20 || echo "run: the main window shows nothing yet" >&2
sleep 1
"$tools/zenmora-e2e-x11" shot main "$out/main.png" || die "no picture of the main window"

# One press on the icon, as a status area at the top right of the screen would send it.
echo "activate 1700 22" >&6
wait_mapped panel 10 || die "the panel did not open"
wait_drawn panel 20 || echo "run: the panel shows nothing yet" >&2
sleep 1
"$tools/zenmora-e2e-x11" shot panel "$out/panel.png" || die "no picture of the panel"
"$tools/zenmora-e2e-x11" shot-root "$out/screen.png" || true

title=$(sed -n 's/^label //p' "$out/host.log" | tail -n1)
echo "run: pictures of the main window and the panel: $out/main.png, $out/panel.png"
echo "status item: $title"
