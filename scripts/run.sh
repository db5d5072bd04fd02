#!/usr/bin/env bash
# Builds Zenmora and starts it. In a desktop session the app simply runs there. On a machine without
# a display it runs under Xvfb with a private session bus and a small status-area host, saves
# pictures under build/run/ of the main window as it starts, of its month grid and year view
# (chosen with Ctrl+1 and Ctrl+5), of the panel (the status item pressed once) and of the day
# drawer (the panel's today opened with Tab and Return), prints the status item's title and stops.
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
# The web view paints a moment after its window appears, and again a moment after a key: a picture
# is kept once the picture itself shows more than one or two colours below a title bar the system
# may draw, and two pictures in a row are the same. The picture is judged, not the window a moment
# later, which may have drawn since. A page that has not drawn by the limit is a failure, not a
# blank picture; the last picture stays for a look.
shot() { # shot <role> <file> <seconds>
    local deadline=$((SECONDS + $3)) previous=$out/previous.png drawn
    rm -f "$previous" "$2"
    while ((SECONDS < deadline)); do
        sleep 0.5
        "$tools/zenmora-e2e-x11" shot "$1" "$2" 2>/dev/null || continue
        drawn=$("$tools/zenmora-e2e-x11" colours-of "$2" 0 60 4096 4096 2>/dev/null) || drawn=0
        if ((drawn > 20)) && cmp -s "$previous" "$2"; then
            rm -f "$previous"
            return 0
        fi
        cp "$2" "$previous"
    done
    rm -f "$previous"
    echo "run: the $1 window showed nothing below its title bar for $3 s" >&2
    return 1
}
key() { "$tools/zenmora-e2e-x11" key "$1"; }

echo "run: no display here; starting Zenmora under Xvfb with a private session bus"
source shell/tests/e2e/desktop.sh
start_desktop "$out" "$tools/zenmora-e2e-host" || die "no desktop to run in"

HOME=$PWD/$out/home XDG_RUNTIME_DIR=$PWD/$out/runtime NO_AT_BRIDGE=1 \
    "$app" "$@" >"$out/zenmora.log" 2>&1 &
pids+=($!)

wait_for "$out/host.log" "^registered " 20 || die "the status item did not appear"
wait_mapped main 20 || die "the main window did not appear"
# The title keeper sends the first title, which begins with the lunar day, soon after the page
# starts; the tooltip carries it on every desktop.
wait_for "$out/host.log" '^tooltip [0-9]' 15 || true
shot main "$out/main.png" 120 || die "no picture of the main window"

# The month grid and the year, chosen by their keys in the focused window; the pointer rests in
# a corner, where it raises no tooltip.
"$tools/zenmora-e2e-x11" move 0 1079
"$tools/zenmora-e2e-x11" focus main
key Control_L+1
shot main "$out/main-grid.png" 60 || die "no picture of the month grid"
key Control_L+5
shot main "$out/main-year.png" 60 || die "no picture of the year view"

# One press on the icon, as a status area at the top right of the screen would send it.
echo "activate 1700 22" >&6
wait_mapped panel 10 || die "the panel did not open"
shot panel "$out/panel.png" 60 || die "no picture of the panel"
"$tools/zenmora-e2e-x11" shot-root "$out/screen.png" || true

# The panel's first stop is its today; Return opens that day in the main window.
key Tab
key Return
wait_mapped main 10 || die "the main window did not come back"
sleep 1
shot main "$out/drawer.png" 60 || die "no picture of the day drawer"

echo "save-icon $out/status-item.png" >&6
wait_for "$out/host.log" '^saved icon|^no icon|^could not save' 5 || true
title=$(sed -n 's/^tooltip \([^\t]*\)\t.*/\1/p' "$out/host.log" | tail -n1)
echo "run: pictures of the main window, its month grid and year view, the panel, a day drawer and the"
echo "     status item: $out/main.png, $out/main-grid.png, $out/main-year.png, $out/panel.png,"
echo "     $out/drawer.png, $out/status-item.png"
echo "status item: $title"
