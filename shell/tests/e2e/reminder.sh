#!/usr/bin/env bash
# The evening reminder end to end: the real app with its own page, started quietly (--autostart, no
# window ever shown) with a clock at 20:00 on the eve of a practice day, posts exactly one
# notification to the desktop's notification server, and a restart the same evening posts none; a
# notification server that appears only after the app has started (as at a login where both are
# started at once) still gets the evening's reminder.
# Under Xvfb with a private session bus and the test host as notification server; the clock comes
# from libfaketime. Usage: reminder.sh <build directory>
set -uo pipefail

build=${1:?usage: reminder.sh <build directory>}
app=$build/shell/src/linux/zenmora
seed=$build/shell/src/linux/zenmora-e2e-seed
host_bin=$build/shell/tests/e2e/zenmora-e2e-host
x11=$build/shell/tests/e2e/zenmora-e2e-x11
for program in "$app" "$seed" "$host_bin" "$x11"; do
    [[ -x $program ]] || { echo "reminder: $program is not built" >&2; exit 1; }
done
faketime_lib=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n1)
[[ -n $faketime_lib ]] || { echo "reminder: libfaketime is missing (scripts/setup.sh installs it)" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
work=$(mktemp -d /tmp/zenmora-reminder.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
notifications() { grep -c '^notify ' "$work/host.log"; }

start_desktop "$work" "$host_bin" || exit 1

# One home for every run: the page storage lives in it, as a user's does.
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1 ZENMORA_PAGE_CONSOLE=1 TZ=Europe/Kyiv LANG=C.UTF-8
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# run_app <name> <local time> [arguments...]: the program on a clock that starts at the local time
# and runs on (its web processes inherit it); the monotonic clocks of the event loops stay true, so
# timers behave. Sets app_pid.
run_app() {
    local name=$1 at=$2
    shift 2
    LD_PRELOAD=$faketime_lib FAKETIME="@$at" FAKETIME_DONT_FAKE_MONOTONIC=1 "$@" >"$work/$name.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}
# The titles the pages have sent: the host shows each in the item's tooltip, where it begins with
# the lunar day's number.
titles() { grep -c '^tooltip [0-9]' "$work/host.log"; }

# Let each run hand its page storage to the disk before it ends.
settle() { sleep 3; }

echo "evening reminder"
# An earlier session turned reminders on (every practice day, from 20:00) and chose English.
run_app seed "2025-03-12 12:00:00" "$seed" --autostart
check "the preferences are stored" wait_for "$work/seed.log" "E2E seed stored" 30
wait "$app_pid"
check "the storing session ended" test $? -eq 0

# Thursday 13 March 2025, 20:00 in Kyiv: tomorrow is the full moon of the first month, Chotrul Düchen.
run_app eve "2025-03-13 20:00:00" "$app" --autostart
eve_pid=$app_pid
check "a quiet start posts the reminder" wait_for "$work/host.log" "notify " 40
expected=$'notify Tibetan calendar\tTomorrow — Chotrul Düchen · Full Moon — Buddha Amitābha'
check "its title and body name tomorrow's two observances, as plain text" grep -qxF -- "$expected" "$work/host.log"
check "no window was shown" eval '! "$x11" windows | grep -q " mapped"'
settle
kill "$eve_pid" 2>/dev/null
wait "$eve_pid" 2>/dev/null
check "exactly one notification that evening" test "$(notifications)" -eq 1

# Started again later that evening: the eve is dealt with.
titles_before=$(titles)
run_app later "2025-03-13 21:30:00" "$app" --autostart
later_pid=$app_pid
check "the app started again" wait_for "$work/host.log" "registered org.kde.StatusNotifierItem-$later_pid-1" 30
# The main page checks in the same pass that sends its first title; both pages send one.
deadline=$((SECONDS + 40))
while (($(titles) < titles_before + 2 && SECONDS < deadline)); do sleep 0.2; done
check "both of its pages have drawn" test "$(titles)" -ge $((titles_before + 2))
sleep 2
kill "$later_pid" 2>/dev/null
wait "$later_pid" 2>/dev/null
check "a restart the same evening posts nothing more" test "$(notifications)" -eq 1

echo "a notification server that starts after the app"
# Sunday 23 March 2025, 20:00 in Kyiv: tomorrow is the Dakini day. No server owns the name yet.
echo drop-notifications >&6
wait_for "$work/host.log" "notifications dropped" 10
titles_before=$(titles)
run_app late "2025-03-23 20:00:00" "$app" --autostart
late_pid=$app_pid
deadline=$((SECONDS + 40))
while (($(titles) < titles_before + 2 && SECONDS < deadline)); do sleep 0.2; done
check "both of its pages have drawn" test "$(titles)" -ge $((titles_before + 2))
sleep 2
check "with no notification server nothing is posted" test "$(notifications)" -eq 1
echo notifications >&6
check "the server is back on the bus" wait_for "$work/host.log" "notifications owned" 10
# The check runs once a minute; the one after the server came posts the reminder.
check "the reminder reaches the server that came later" \
    wait_for "$work/host.log" $'notify Tibetan calendar\tTomorrow — Dakini Day' 120
kill "$late_pid" 2>/dev/null
wait "$late_pid" 2>/dev/null
check "one notification for that evening" test "$(notifications)" -eq 2

((failed == 0)) || echo "reminder: logs kept in $work"
echo "$passed passed, $failed failed"
((failed == 0))
