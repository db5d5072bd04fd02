# A desktop without a display, for the end-to-end tests and the headless run: Xvfb, a private
# session bus and the test host (notification server and status-area host). Source this file, then
#   start_desktop <work directory> <host program>
# sets DISPLAY and DBUS_SESSION_BUS_ADDRESS, adds the processes it starts to the array desktop_pids,
# writes the host's output to <work directory>/host.log and opens file descriptor 6 to its input.
# stop_desktop ends them.

desktop_pids=()

start_desktop() {
    local work=$1 host=$2
    exec 5>"$work/display"
    Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    desktop_pids+=($!)
    exec 5>&-
    local _
    for _ in $(seq 100); do
        [[ -s $work/display ]] && break
        sleep 0.1
    done
    [[ -s $work/display ]] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=:$(head -n1 "$work/display")

    local bus
    bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) ||
        { echo "no session bus" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    desktop_pids+=("$(sed -n 2p <<<"$bus")")

    mkfifo "$work/host.in"
    "$host" <"$work/host.in" >"$work/host.log" 2>&1 &
    desktop_pids+=($!)
    exec 6>"$work/host.in"
    for _ in $(seq 100); do
        grep -qx ready "$work/host.log" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "the desktop host did not start" >&2
    return 1
}

stop_desktop() {
    exec 6>&- 2>/dev/null
    local pid
    for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null; done
    desktop_pids=()
}
