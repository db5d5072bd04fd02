#!/usr/bin/env bash
# End-to-end test of the shell: the real binary with the test page, then with the real page (and a
# probe that reports what it shows), under Xvfb with a private session bus, a small desktop host and
# a temporary home. Usage: e2e.sh <build directory>
set -uo pipefail

build=${1:?usage: e2e.sh <build directory>}
shell_bin=$build/shell/src/linux/zenmora-e2e
host_bin=$build/shell/tests/e2e/zenmora-e2e-host
x11=$build/shell/tests/e2e/zenmora-e2e-x11
app_bin=$build/shell/tests/e2e/zenmora-e2e-app
for program in "$shell_bin" "$host_bin" "$x11" "$app_bin"; do
    [[ -x $program ]] || { echo "e2e: $program is not built" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
work=$(mktemp -d /tmp/zenmora-e2e.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
window_state() { "$x11" windows | awk -v role="$1" '$1 == role { print $2 }'; }
is_state() { [[ $(window_state "$1") == "$2" ]]; }
window_place() { "$x11" windows | awk -v role="$1" '$1 == role { print $2, $3, $4, $5, $6 }'; }
# wait_state <role> <state and geometry> <seconds>
wait_state() {
    local deadline=$((SECONDS + $3))
    until [[ $(window_place "$1") == "$2"* ]]; do
        ((SECONDS < deadline)) || { echo "    $1 is $(window_place "$1")"; return 1; }
        sleep 0.1
    done
}
host() { echo "$*" >&6; }
# wait_focus <role> <seconds>: true once the window has the keyboard focus.
wait_focus() {
    local deadline=$((SECONDS + $2))
    until [[ $("$x11" focused) == "$1" ]]; do
        ((SECONDS < deadline)) || { echo "    the focus is on $("$x11" focused)"; return 1; }
        sleep 0.1
    done
}
# The probe's reports in the real page: "E2E <role> <what> <value>".
last_said() { sed -n "s/^.*E2E $2 $3 //p" "$1" | tail -n1; }
# wait_said <log> <role> <what> <value> <seconds>: until the last report of <what> is <value>.
wait_said() {
    local deadline=$((SECONDS + $5))
    until [[ $(last_said "$1" "$2" "$3") == "$4" ]]; do
        ((SECONDS < deadline)) || { echo "    $2 $3 is '$(last_said "$1" "$2" "$3")'"; return 1; }
        sleep 0.1
    done
}
# The host's lines after line <mark>; wait_after <mark> <extended pattern> <seconds>.
host_after() { tail -n +"$(($1 + 1))" "$work/host.log"; }
wait_after() {
    local deadline=$((SECONDS + $3))
    until host_after "$1" | grep -qE -- "$2"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}
host_mark() { wc -l <"$work/host.log"; }
# How many pixels the 48-pixel picture draws, as the host saw it last after line <mark>.
drawn48() { host_after "$1" | awk '$1 == "icon" && $2 == "48x48" { drawn = $3 } END { print drawn + 0 }'; }
alive() { kill -0 "$1" 2>/dev/null; }

start_desktop "$work" "$host_bin" || exit 1

# The desktop's opener records what it is given, and whether the app's switches of WebKit's memory
# watch and of its JavaScript engine reached it (they must not: the browser opened may be built on
# WebKit).
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$@" >>"$ZM_E2E_OPENED"
printf '%s\n' "${WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR-unset}" "${JSC_numberOfGCMarkers-unset}" \
    "${JSC_useConcurrentGC-unset}" "${JSC_numberOfWasmCompilerThreads-unset}" "${JSC_maxNumberOfWorklistThreads-unset}" \
    >>"$ZM_E2E_OPENED.environment"
OPENER
chmod +x "$work/bin/xdg-open"

export PATH=$work/bin:$PATH NO_AT_BRIDGE=1 ZENMORA_PAGE_CONSOLE=1
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME

# start_shell <name> <program> [arguments...]: the shell in a home of its own; sets shell_pid.
start_shell() {
    local name=$1 program=$2
    shift 2
    mkdir -p "$work/$name/home/.config" "$work/$name/run"
    chmod 700 "$work/$name/run"
    # The download folder as xdg-user-dirs names it; the shell makes it when it saves a calendar.
    echo 'XDG_DOWNLOAD_DIR="$HOME/Fetched"' >"$work/$name/home/.config/user-dirs.dirs"
    HOME=$work/$name/home XDG_RUNTIME_DIR=$work/$name/run ZM_E2E_OPENED=$work/$name/opened.txt \
        "$program" "$@" >"$work/$name/shell.log" 2>&1 &
    shell_pid=$!
    pids+=("$shell_pid")
}

echo "normal start"
# A desktop whose status area draws no label, on GTK's light theme.
export XDG_CURRENT_DESKTOP=LXQt
start_shell normal "$shell_bin"
log=$work/normal/shell.log
check "both pages load hidden" \
    eval 'wait_for "$log" "E2E main start visibility hidden" 20 && wait_for "$log" "E2E panel start visibility hidden" 20'
check "both pages run in one web process" eval '[[ $(pgrep -c -P "$shell_pid" -f WebKitWebProcess) == 1 ]]'
check "the desktop draws the main window's title bar, so its page draws none" \
    eval 'grep -qF "E2E main titlebar system" "$log" && grep -qF "E2E panel titlebar drawn by the page" "$log"'
check "frontend_ready shows the main window" wait_for "$log" "E2E main visibility visible" 20
check "the main window is mapped, the panel is not" eval 'is_state main mapped && is_state panel unmapped'
check "open-day from the panel reaches the main window" wait_for "$log" 'E2E main open-day "2025-02-28"' 10
check "open-day reaches the sender's own window" wait_for "$log" 'E2E panel open-day "2025-02-28"' 10
check "the main window's answer reaches the panel" wait_for "$log" "E2E panel acknowledged" 10
check "page storage is shared" wait_for "$log" "E2E panel storage written by main" 10
check "inline script is refused by the policy" wait_for "$log" "E2E main inline-script-blocked true" 10
check "WebAssembly runs" wait_for "$log" "E2E main wasm add 5" 10
wait_for "$log" "E2E main frontend_ready: ok null" 10
answers=(
    'unknown: error string command "no_such_command" not found'
    'open_url number: error string invalid argument "url" for command "open_url": expected a string'
    'open_url http: error string refusing a scheme that is not https or webcal'
    'open_url https: ok null'
    'open_url webcal: ok null'
    'set_autostart text: error string invalid argument "enabled" for command "set_autostart": expected a boolean'
    'window move: error string command "window|set_position" is not allowed in window "main"'
    'process exit: error string command "process|exit" is not allowed in window "main"'
    'autostart before: ok false'
    'open_login_items: ok null'
    'set_autostart true: ok null'
    'autostart after: ok true'
    'save_calendar_file: ok true'
    'save_calendar_file page: error string not a calendar file: the text does not begin with BEGIN:VCALENDAR'
    'save_calendar_file large: ok true'
    'notification permission default'
    'notification request granted'
    'set_tray_title: ok null'
    'frontend_ready: ok null'
    'order kept'
)
for answer in "${answers[@]}"; do
    check "main: $answer" wait_for "$log" "E2E main $answer" 10
done
saved=$work/normal/home/Fetched/zenmora-calendar-tsog.ics
check "xdg-open got each accepted address, the autostart folder and the saved calendar, as its one argument" \
    eval 'diff <(printf "%s\n" "https://example.org/calendar.ics?kind=all" "webcal://example.org/calendar.ics" \
        "$work/normal/home/.config/autostart" "$saved" "${saved%tsog.ics}festivals.ics") "$work/normal/opened.txt"'
check "and none of them inherited the switches of WebKit's memory watch and its engine" \
    eval '[[ $(sort -u "$work/normal/opened.txt.environment") == unset ]]'
check "the shell runs no watch of the system's memory" \
    eval '! grep -qx PressureMonitor /proc/"$shell_pid"/task/*/comm'
check "the calendar file holds the page's text" grep -qF "SUMMARY:Guru Rinpoche Day" "$saved"
check "panel: save_calendar_file is refused" \
    wait_for "$log" 'E2E panel save_calendar_file: error string command "save_calendar_file" is not allowed in window "panel"' 10
check "and nothing else was saved" \
    eval '[[ $(ls "$work/normal/home/Fetched" | tr "\n" " ") == "zenmora-calendar-festivals.ics zenmora-calendar-tsog.ics " ]]'
entry=$work/normal/home/.config/autostart/zenmora.desktop
check "the autostart entry starts this program quietly" \
    grep -qxF "Exec=\"$(readlink -f "$shell_bin")\" --autostart" "$entry"
check "the notification reached the desktop" wait_for "$work/host.log" $'notify Tomorrow\tGuru Rinpoche day' 5
escaped=$'notify Tsok &amp; &lt;b&gt;Dakini&lt;/b&gt;\t'
escaped+='&lt;a href="https://x"&gt;&lt;img src="file:///etc/passwd"&gt;&lt;/a&gt;'
check "its texts reach the server as letters, not markup" wait_for "$work/host.log" "$escaped" 20

echo "hostile messages"
hostile=(
    'hostile deep args: error the message is longer than 524288 bytes'
    'hostile deep emit: error the message is nested more than 32 levels deep'
    'hostile nested emit: error the message is nested more than 32 levels deep'
    'hostile title with NUL: error string the title holds a control character'
    'hostile long title: error string the message is longer than 524288 bytes'
    'too long a title: error string the title is longer than 128 characters'
    'hostile text after the message: error the message is not a command'
    'hostile bytes: error the message is not a command'
    'hostile empty: error the message is not a command'
    'hostile get: failed '
    'alive after hostile messages: ok true'
)
for answer in "${hostile[@]}"; do
    check "main: $answer" wait_for "$log" "E2E main $answer" 60
done
check "no deep payload was delivered" eval '! grep -qF "deep payload delivered" "$log"'
# The hostile messages made the pages' engine collect: with its defaults its collector would now run
# helper threads (one for every other processor) and a thread of its own, for ten seconds.
web_pid=$(pgrep -P "$shell_pid" -f WebKitWebProcess)
check "the web process inherited the engine's switches" \
    eval 'tr "\0" "\n" </proc/"$web_pid"/environ | grep -qx JSC_numberOfGCMarkers=1'
check "and its collector runs on no thread of its own" \
    eval '! grep -qE "^(HeapHelper|.*ollector Thread)$" /proc/"$web_pid"/task/*/comm'
# The page compiled its WebAssembly a moment ago: by default on a thread for every other processor.
check "and it compiles on one thread for WebAssembly and one for JavaScript" \
    eval '(($(cat /proc/"$web_pid"/task/*/comm | grep -cE "Helper Thread$") <= 1 &&
        $(cat /proc/"$web_pid"/task/*/comm | grep -cx JITWorker) <= 1))'
check "the shell runs on" alive "$shell_pid"

echo "status item"
item=org.kde.StatusNotifierItem-$shell_pid-1
check "the item registers with the watcher" wait_for "$work/host.log" "registered $item" 10
theme=$work/normal/run/zenmora/icons
check "its pictures are squares of five sizes, dark on a light desktop" \
    eval '[[ $(grep -cE "^icon (16x16|22x22|24x24|32x32|48x48) [1-9][0-9]* dark$" "$work/host.log") -ge 5 ]]'
check "where no label is drawn it has no label and no icon name, so hosts show the pictures" \
    eval 'grep -qxF "label " "$work/host.log" && grep -qxF "icon-name (empty) $theme" "$work/host.log"'
check "its icon theme holds the symbolic lotus" test -s "$theme/hicolor/scalable/apps/zenmora-lotus-symbolic.svg"
check "it offers no menu, so hosts pass a right press on" grep -qxF "menu (none)" "$work/host.log"
check "its tooltip names Zenmora before the first title" grep -qE $'^tooltip Zenmora\t.+' "$work/host.log"
lotus_alone=$(awk '$1 == "icon" && $2 == "48x48" { print $3; exit }' "$work/host.log")
check "the page's title puts the lunar day into the pictures" \
    eval 'wait_for "$work/host.log" "tooltip 15 · Chotrul" 10 && (($(drawn48 0) != lotus_alone))'
check "the tooltip holds the title and today's date" grep -qE $'^tooltip 15 · Chotrul\t.+' "$work/host.log"
mark=$(host_mark)
host scheme 1
check "a dark scheme from the settings portal turns the pictures light" \
    eval 'wait_after $mark "^scheme 1" 5 && wait_after $mark "^icon 48x48 [0-9]+ light$" 10 && (($(drawn48 $mark) != lotus_alone))'
mark=$(host_mark)
host scheme 2
check "and a light one dark again" wait_after "$mark" "^icon 48x48 [0-9]+ dark$" 10
host scheme 0
# A press at (1000, 300) with no status bar reserving room: the icon is the 44 x 44 square around
# the point, the bar lies along the nearest edge (the top), and the 380-wide panel centres under the
# point, clear of the square: (1000 - 190, 300 + 22).
host activate 1000 300
check "a press shows the panel at the computed place" wait_state panel "mapped 810 322 380 620" 10
host activate 1000 300
check "a second press hides it" wait_state panel unmapped 10
sleep 0.4
host secondary 1600 40
check "the middle button opens it too, placed afresh" wait_state panel "mapped 1410 62 380 620" 10
"$x11" key Escape
check "Escape in the panel hides it" wait_state panel unmapped 10
sleep 0.4
host context 100 12
check "the right button opens it, kept 8 from the left edge" wait_state panel "mapped 8 34 380 620" 10
host context 100 12
check "and closes it" wait_state panel unmapped 10
sleep 0.4
host activate 1000 300
wait_state panel "mapped 810 322" 10
"$x11" unfocus
check "the panel's loss of focus hides it" wait_state panel unmapped 10

# A status bar along each edge of the 1920 x 1080 screen reserves its room with a strut, as the
# desktops' panels do. The panel opens next to the bar, inside the rest of the screen, and a second
# press on the icon closes it.
placements=(
    # edge thickness press-x press-y panel's place
    "top 26 1840 13 1532 26"
    "top 26 30 13 8 26"
    "bottom 30 1840 1065 1532 430"
    "bottom 30 960 1070 770 430"
    "left 40 20 540 40 230"
    "left 40 20 1070 40 452"
    "right 40 1900 20 1500 8"
    "right 40 1900 540 1500 230"
)
for placement in "${placements[@]}"; do
    read -r edge thickness px py want_x want_y <<<"$placement"
    host bar "$edge" "$thickness"
    wait_for "$work/host.log" "bar $edge" 5
    sleep 0.4
    host activate "$px" "$py"
    check "bar $edge, press at ($px, $py): the panel at ($want_x, $want_y), off the bar" \
        wait_state panel "mapped $want_x $want_y 380 620" 10
    host activate "$px" "$py"
    wait_state panel unmapped 10 || fail "a second press closes the panel (bar $edge)"
done
host bar none
sleep 0.4
host drop-watcher
host watcher
check "a watcher that appears gets the item registered again" \
    eval 'wait_for "$work/host.log" "watcher owned" 5 && sleep 0.5 && [[ $(grep -cxF "registered $item" "$work/host.log") -eq 2 ]]'
check "and sees the current tooltip" eval '[[ $(grep "^tooltip " "$work/host.log" | tail -n1) == "tooltip 15 · Chotrul"$'"'"'\t'"'"'* ]]'

echo "windows"
# The main window was centred at its first showing; the user then moves and resizes it.
# centred <role>: true when the window is mapped in the middle of the 1920 x 1080 screen.
centred() {
    window_place "$1" |
        awk '$1 == "mapped" && $2 == int((1920 - $4) / 2) && $3 == int((1080 - $5) / 2) { ok = 1 } END { exit !ok }'
}
check "the main window was first shown centred" centred main
"$x11" place main 100 60 800 600
check "the user moves and resizes the main window" wait_state main "mapped 100 60 800 600" 10
"$x11" close main
check "closing the main window hides it" wait_for "$log" "E2E main visibility hidden" 10
check "the main window is unmapped and the process runs on" eval 'is_state main unmapped && alive $shell_pid'
check "its page keeps running" wait_for "$log" "E2E main still running after close 1" 10
sleep 0.4
host activate 1000 300
wait_state panel mapped 10
# The panel has the focus once it shows, even after another window took it; its page then gets keys.
check "the panel takes the focus" wait_focus panel 10
# The page inside may take a moment to receive keys: press until the main window shows.
for _ in $(seq 10); do
    "$x11" key o
    wait_state main mapped 1 >/dev/null && break
done
check "opened again from the panel, it comes back where the user left it" wait_state main "mapped 100 60 800 600" 10
check "and the panel is hidden" wait_state panel unmapped 10
sleep 0.4
host activate 1000 300
wait_state panel mapped 10
"$x11" close panel
check "a close request hides the panel" wait_state panel unmapped 10
sleep 0.4
host activate 1000 300
check "and the next press opens it again" wait_state panel mapped 10
host activate 1000 300
wait_state panel unmapped 10
"$x11" close main
check "the second close hides the main window again" wait_for "$log" "E2E main still running after close 2" 10
deadline=$((SECONDS + 10))
while alive "$shell_pid" && ((SECONDS < deadline)); do sleep 0.1; done
if alive "$shell_pid"; then
    fail "quit_app ends the process"
else
    wait "$shell_pid"
    check "quit_app ends the process with status 0" test $? -eq 0
fi

echo "a bad option"
"$shell_bin" --status-title=sideways >"$work/option.log" 2>&1
status=$?
check "--status-title with another value than label or icon stops the start with status 2" \
    eval '[[ $status -eq 2 ]] && grep -qF "zenmora: --status-title takes label or icon" "$work/option.log"'

echo "quiet start"
# The label forced where the desktop draws none, on GTK's dark theme.
mkdir -p "$work/quiet/home/.config/gtk-3.0"
printf '[Settings]\ngtk-application-prefer-dark-theme=1\n' >"$work/quiet/home/.config/gtk-3.0/settings.ini"
mark=$(host_mark)
# A user who set one of the engine's switches: that value stands, beside the launcher's others.
JSC_useConcurrentGC=true start_shell quiet "$shell_bin" --autostart --status-title=label
log=$work/quiet/shell.log
started=$SECONDS
check "both pages load" \
    eval 'wait_for "$log" "E2E main frontend_ready: ok null" 60 && wait_for "$log" "E2E panel acknowledged" 60'
web_pid=$(pgrep -P "$shell_pid" -f WebKitWebProcess)
check "the web process runs with the user's own value of a switch and the launcher's others" \
    eval 'tr "\0" "\n" </proc/"$web_pid"/environ | grep -xE "JSC_useConcurrentGC=.*|JSC_numberOfGCMarkers=.*" | sort |
        diff - <(printf "%s\n" JSC_numberOfGCMarkers=1 JSC_useConcurrentGC=true)'
check "both windows exist, hidden" eval 'is_state main unmapped && is_state panel unmapped'
while ((SECONDS - started < 6)); do sleep 0.2; done
check "no window appears with --autostart, also after the first-show delay" \
    eval '! grep -qF "visibility visible" "$log" && is_state main unmapped && is_state panel unmapped'
check "the quiet start's item registers" wait_for "$work/host.log" "registered org.kde.StatusNotifierItem-$shell_pid-1" 10
check "--status-title=label puts the title in the label" wait_after "$mark" "^label 15 · Chotrul$" 10
# The label carries each title in its signal, so every title shows here, one after the other.
check "a lone UTF-16 surrogate in a title becomes U+FFFD" eval 'host_after $mark | grep -qxF "label 15 �"'
check "beside the symbolic lotus by name from its own theme" \
    eval 'host_after $mark | grep -qxF "icon-name zenmora-lotus-symbolic $work/quiet/run/zenmora/icons"'
check "and pictures of the lotus alone, light on a dark desktop" \
    eval '[[ $(host_after $mark | awk '"'"'$1 == "icon" && $2 == "48x48" && $4 == "light" { print $3 }'"'"' | sort -u) == "$lotus_alone" ]]'
host activate 960 20
check "the panel still opens from the icon" wait_state panel "mapped 770 42 380 620" 10
check "the main window stays hidden" is_state main unmapped
kill "$shell_pid" 2>/dev/null
wait "$shell_pid" 2>/dev/null

echo "the real page"
mark=$(host_mark)
start_shell app "$app_bin"
log=$work/app/shell.log
check "the main window shows its board" eval 'wait_state main mapped 30 && wait_said "$log" main drawer none 30'
# The shell's own line is the C locale's (a weekday, then the date with slashes and a two-digit
# year); the page's is the date with its four-digit year in the page's language. The title crosses
# the session bus to the host while the board's report goes straight to the log, so it may follow.
check "the tooltip's date line is the page's" \
    wait_after "$mark" $'^tooltip [0-9][^\t]*\t[^/]*[0-9]{4}[^/]*$' 10
"$x11" move 0 1079
"$x11" focus main
"$x11" key Control_L+5
check "Ctrl+5 in the main window chooses the year view" wait_said "$log" main view year 20
host activate 1000 300
wait_state panel "mapped 810 322" 10
check "the panel shows an upcoming practice day" wait_for "$log" "E2E panel row " 30
read -r row_iso row_x row_y <<<"$(last_said "$log" panel row)"
"$x11" click panel "$row_x" "$row_y"
check "pressing the panel's row of $row_iso puts the panel away" wait_state panel unmapped 10
check "and opens that day in the main window" eval 'wait_said "$log" main drawer "$row_iso" 20 && is_state main mapped'
"$x11" focus main
"$x11" key Right
check "the right arrow steps to the next day" wait_said "$log" main drawer "$(date -u -d "$row_iso + 1 day" +%F)" 10
"$x11" key Escape
check "Escape closes the drawer on the year view" \
    eval 'wait_said "$log" main drawer none 10 && [[ $(last_said "$log" main view) == year ]]'
kill "$shell_pid" 2>/dev/null
wait "$shell_pid" 2>/dev/null

((failed == 0)) || echo "e2e: logs kept in $work"
echo "$passed passed, $failed failed"
((failed == 0))
