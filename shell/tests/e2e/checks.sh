# What the end-to-end scripts share: the processes they start, their clean-up, the tally of checks
# and the wait for a line in a log. Source it after desktop.sh, with `work` set to the run's
# temporary directory; it removes that directory on exit unless a check failed, so a failing run
# can be read afterwards. Scripts add what they start to `pids`.

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    stop_desktop
    [[ -n ${keep_work:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "  ok   $1"; }
fail() { failed=$((failed + 1)); echo "  FAIL $1"; keep_work=1; }
check() { # check <description> <command...>
    local description=$1
    shift
    if "$@"; then pass "$description"; else fail "$description"; fi
}

# wait_for <file> <fixed text> <seconds>: true once the file holds a line with the text.
wait_for() {
    local deadline=$((SECONDS + $3))
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}
