#!/usr/bin/env bash
# Zenmora's status item in real status areas: Debian's xfce4-panel (its status tray hosts
# StatusNotifierItems) under xfwm4, and lxqt-panel (its status notifier) under openbox, each under
# Xvfb with a private session bus and a home of its own, the bar at the top and at the bottom, on a
# light and a dark desktop (on XFCE a dark panel on the light theme, as Debian sets it up). For each
# it takes pictures of the bar with the item, of its tooltip and of the panel dropped from a real
# press on the item, and checks that the panel lies inside the work area and off the bar and that a
# second press on the item closes it.
#
#   look.sh <build directory> [<picture directory>] [<case>...]
#
# A case is <desktop>-<edge>-<scheme>, e.g. xfce-top-dark; the default is all eight. LOOK_APP names
# another build of the app (the end-to-end stage runs the one with its test page). Installs the
# panels when they are missing (as root, or through sudo). The last line is "N passed, N failed".
set -uo pipefail

build=${1:?usage: look.sh <build directory> [<picture directory>] [<case>...]}
out=${2:-$build/look}
shift $(($# < 2 ? $# : 2))
cases=("$@")
((${#cases[@]})) || cases=(xfce-top-light xfce-top-dark xfce-bottom-light xfce-bottom-dark
    lxqt-top-light lxqt-top-dark lxqt-bottom-light lxqt-bottom-dark)

app=${LOOK_APP:-$build/shell/src/linux/zenmora}
x11=$build/shell/tests/e2e/zenmora-e2e-x11
for program in "$app" "$x11"; do
    [[ -x $program ]] || { echo "look: $program is not built" >&2; exit 1; }
done

packages=(xfce4-panel xfwm4 lxqt-panel openbox)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "look: installing ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >/dev/null || { echo "look: cannot install ${missing[*]}" >&2; exit 1; }
fi

mkdir -p "$out"
width=1600
height=1000
bar=32
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "  ok   $1"; }
fail() { failed=$((failed + 1)); echo "  FAIL $1"; }

pids=()
stop_all() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    pids=()
}
trap stop_all EXIT

# until_true <seconds> <command...>
until_true() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.3
    done
}
panel_place() { "$x11" windows | awk '$1 == "panel" { print $2, $3, $4, $5, $6 }'; }
panel_mapped() { [[ $(panel_place) == mapped* ]]; }
panel_unmapped() { [[ $(panel_place) == unmapped* ]]; }
panel_drawn() { (($("$x11" colours panel) > 20)); }
item_registered() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems \
        2>/dev/null | grep -q "StatusNotifierItem-$app_pid-1"
}

xfce_config() { # <home> <edge> <scheme>
    local dir=$1/.config/xfce4/xfconf/xfce-perchannel-xml position dark=false
    [[ $2 == top ]] && position="p=6;x=0;y=0" || position="p=8;x=0;y=0"
    [[ $3 == dark ]] && dark=true
    mkdir -p "$dir"
    cat >"$dir/xfce4-panel.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="$dark"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="$position"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="$bar"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="false"/>
    </property>
    <property name="plugin-3" type="string" value="separator">
      <property name="style" type="uint" value="0"/>
    </property>
  </property>
</channel>
XML
}

lxqt_config() { # <home> <edge> <scheme>
    local dir=$1/.config/lxqt position=Top
    [[ $2 == bottom ]] && position=Bottom
    mkdir -p "$dir"
    cat >"$dir/lxqt.conf" <<CONF
[General]
theme=$3
CONF
    cat >"$dir/panel.conf" <<CONF
[General]
__userfile__=true

[panel1]
plugins=spacer, statusnotifier
position=$position
panelSize=$bar
iconSize=22
desktop=0
hidable=false

[spacer]
type=spacer
expandable=true
spaceType=invisible

[statusnotifier]
type=statusnotifier
CONF
}

# look_at <desktop> <edge> <scheme>
look_at() {
    local desktop=$1 edge=$2 scheme=$3 name="$1-$2-$3"
    local work
    work=$(mktemp -d /tmp/zenmora-look.XXXXXX)
    echo "$name"

    exec 5>"$work/display"
    Xvfb -displayfd 5 -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 5>&-
    until_true 10 test -s "$work/display" || { fail "$name: Xvfb did not start"; return; }
    export DISPLAY=:$(head -n1 "$work/display")
    local home=$work/home
    mkdir -p "$home/.config/gtk-3.0" "$work/run"
    chmod 700 "$work/run"
    # XFCE's dark panel is its own setting, on a light theme as Debian sets it up; elsewhere the dark
    # desktop is GTK's dark preference.
    local dark=0
    [[ $scheme == dark && $desktop != xfce ]] && dark=1
    printf '[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=%s\n' "$dark" \
        >"$home/.config/gtk-3.0/settings.ini"
    # Services the bus starts (xfconfd) take its environment, so the home is set first.
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
        XDG_RUNTIME_DIR=$work/run NO_AT_BRIDGE=1

    local bus
    bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) ||
        { fail "$name: no session bus"; return; }
    export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    pids+=("$(sed -n 2p <<<"$bus")")

    if [[ $desktop == xfce ]]; then
        export XDG_CURRENT_DESKTOP=XFCE
        xfce_config "$home" "$edge" "$scheme"
        xfwm4 --compositor=off >"$work/wm.log" 2>&1 &
        pids+=($!)
        sleep 1
        xfce4-panel >"$work/bar.log" 2>&1 &
        pids+=($!)
    else
        export XDG_CURRENT_DESKTOP=LXQt
        lxqt_config "$home" "$edge" "$scheme"
        openbox >"$work/wm.log" 2>&1 &
        pids+=($!)
        sleep 1
        lxqt-panel >"$work/bar.log" 2>&1 &
        pids+=($!)
    fi
    until_true 20 gdbus introspect --session --dest org.kde.StatusNotifierWatcher \
        --object-path /StatusNotifierWatcher >/dev/null 2>&1 || { fail "$name: the bar hosts no status items"; return; }

    "$app" --autostart >"$work/zenmora.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    if until_true 20 item_registered; then pass "$name: the item registers with the bar"; else
        fail "$name: the item registers with the bar"; return; fi

    # The bar's strip, less a few rows of its border; the item is all that is drawn there.
    local strip_y=0
    [[ $edge == bottom ]] && strip_y=$((height - bar))
    local box=none
    # The title arrives from the page a moment after the item.
    sleep 4
    box=$("$x11" ink-box 0 $((strip_y + 3)) "$width" $((bar - 6)))
    if [[ $box == none ]]; then fail "$name: the item is drawn in the bar"; return; fi
    read -r ix iy iw ih <<<"$box"
    pass "$name: the item is drawn in the bar, ${iw} x ${ih} at ($ix, $iy)"
    local cx=$((ix + iw / 2)) cy=$((strip_y + bar / 2))
    "$x11" shot-area $((width - 400)) "$strip_y" 400 "$bar" "$out/$name-bar.png"

    "$x11" move "$cx" "$cy"
    sleep 2.5
    "$x11" shot-root "$out/$name-tooltip.png"

    "$x11" press "$cx" "$cy"
    if until_true 10 panel_mapped; then
        until_true 20 panel_drawn
        sleep 1
        "$x11" shot-root "$out/$name-panel.png"
        local area px py pw ph ax ay aw ah
        read -r _ px py pw ph <<<"$(panel_place)"
        area=$("$x11" workarea)
        read -r ax ay aw ah <<<"$area"
        echo "    press at ($cx, $cy), panel at ($px, $py) ${pw} x ${ph}, work area $area"
        if ((px >= ax && py >= ay && px + pw <= ax + aw && py + ph <= ay + ah)); then
            pass "$name: the panel lies inside the work area"
        else
            fail "$name: the panel lies inside the work area"
        fi
        if [[ $edge == top ]] && ((py >= bar)) || [[ $edge == bottom ]] && ((py + ph <= height - bar)); then
            pass "$name: the panel does not cover the bar"
        else
            fail "$name: the panel does not cover the bar"
        fi
        sleep 0.5
        "$x11" press "$cx" "$cy"
        if until_true 5 panel_unmapped; then pass "$name: a second press on the item closes it"; else
            fail "$name: a second press on the item closes it"; fi
    else
        fail "$name: a press on the item opens the panel"
        LOOK_KEEP=1
        "$x11" shot-root "$out/$name-panel.png"
    fi
    [[ -n ${LOOK_KEEP:-} ]] && { echo "    kept $work"; return; }
    rm -rf "$work"
}

for name in "${cases[@]}"; do
    IFS=- read -r desktop edge scheme <<<"$name"
    look_at "$desktop" "$edge" "$scheme"
    stop_all
done
echo "look: pictures in $out"
echo "$passed passed, $failed failed"
((failed == 0))
