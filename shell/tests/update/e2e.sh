#!/usr/bin/env bash
# The update service end to end, against a local HTTPS server with a certificate authority made for
# this run and given only to the test programs, and releases signed with a key pair made for this
# run:
#   - the command line: a check, an install, and a hostile suite in which every case installs
#     nothing and leaves the old installation in place;
#   - the administrator's helper, given what it must refuse;
#   - the desktop under Xvfb: version A in a temporary installation finds version B, downloads and
#     installs it from the page's banner with its progress, and its restart brings up B.
# Usage: e2e.sh <build directory>
set -uo pipefail

build=$(cd "${1:?usage: e2e.sh <build directory>}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
program_a=$build/shell/tests/e2e/zenmora-update-test-a
program_b=$build/shell/tests/e2e/zenmora-update-test-b
helper=$build/shell/src/linux/zenmora-update-helper-test
release_program=$build/shell/src/linux/zenmora
cal=$build/cli/zenmora-cal
host_bin=$build/shell/tests/e2e/zenmora-e2e-host
x11=$build/shell/tests/e2e/zenmora-e2e-x11
for program in "$program_a" "$program_b" "$helper" "$release_program" "$cal" "$host_bin" "$x11"; do
    [[ -x $program ]] || { echo "update e2e: $program is not built" >&2; exit 1; }
done
for tool in openssl minisign python3; do
    command -v "$tool" >/dev/null || { echo "update e2e: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

source "$source_dir/shell/tests/e2e/desktop.sh"
work=$(mktemp -d /tmp/zenmora-update-e2e.XXXXXX)
source "$source_dir/shell/tests/e2e/checks.sh"

version_a=$("$program_a" --version | sed 's/^Zenmora //')
version_b=$("$program_b" --version | sed 's/^Zenmora //')

# ---- The host: certificates, keys, the server ----

mkdir -p "$work/tls" "$work/www/linux" "$work/keys" "$work/outside"
(
    cd "$work/tls"
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=Zenmora test CA" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
        -keyout ca.key -out ca.pem 2>/dev/null &&
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
            -keyout server.key -out server.csr 2>/dev/null &&
        printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext &&
        openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
            -out server.pem 2>/dev/null
) || { echo "update e2e: the test certificates could not be made" >&2; exit 1; }
minisign -G -W -p "$work/keys/release.pub" -s "$work/keys/release.key" >/dev/null &&
    minisign -G -W -p "$work/keys/stranger.pub" -s "$work/keys/stranger.key" >/dev/null ||
    { echo "update e2e: the test key pairs could not be made" >&2; exit 1; }

python3 "$here/server.py" "$work/www" "$work/tls/server.pem" "$work/tls/server.key" "$work/requests.log" \
    >"$work/port" 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(head -n1 "$work/port")
[[ $port =~ ^[0-9]+$ ]] || { echo "update e2e: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
base=https://127.0.0.1:$port

export ZENMORA_TEST_UPDATE_ENDPOINT=$base/linux/update.json
export ZENMORA_TEST_UPDATE_PUBLIC_KEY=$(base64 -w0 "$work/keys/release.pub")
export ZENMORA_TEST_UPDATE_CA_FILE=$work/tls/ca.pem
unset ZENMORA_TEST_UPDATE_MAX_ARCHIVE_BYTES

# ---- Installations and releases ----

# make_installation <directory> <program> <version>
make_installation() {
    mkdir -p "$1/bin" "$1/libexec/zenmora" "$1/share/zenmora" "$1/share/applications"
    cp "$2" "$1/bin/zenmora"
    cp "$2-web.so" "$1/bin/zenmora-web.so"
    cp "$cal" "$1/bin/zenmora-cal"
    cp "$helper" "$1/libexec/zenmora/zenmora-update-helper"
    printf 'Zenmora %s\n' "$3" >"$1/share/zenmora/installation"
    cp "$source_dir/packaging/zenmora.desktop" "$1/share/applications/"
}
template=$work/template/zenmora
make_installation "$template" "$program_a" "$version_a"
folder_b=$work/stage/zenmora-$version_b
make_installation "$folder_b" "$program_b" "$version_b"

# What an installation holds, to tell whether anything changed.
snapshot() { (cd "$1" && find . -printf '%p %y %m %s %l\n' | sort && find . -type f -exec sha256sum {} + | sort); }
snapshot "$template" >"$work/template.snapshot"
opt=$work/opt
installation=$opt/zenmora
fresh_installation() {
    rm -rf "$opt"
    mkdir -p "$opt"
    cp -a "$template" "$installation"
}
untouched() {
    diff -q <(snapshot "$installation") "$work/template.snapshot" >/dev/null &&
        [[ $(ls -A "$opt") == zenmora ]] && [[ -z $(ls -A "$work/outside") ]]
}

# release <kind> <file name> [signing key]: an archive of B in www/, signed; prints the signature.
release() {
    local key=${3:-$work/keys/release.key}
    python3 "$here/make_archive.py" "$1" "$work/www/$2" "$folder_b" "$work/outside" || return 1
    minisign -S -s "$key" -m "$work/www/$2" -x "$work/www/$2.minisig" -t "file:$2" >/dev/null || return 1
    base64 -w0 "$work/www/$2.minisig"
}
# manifest <version> <url> <signature> [pub_date] [platform key]
manifest() {
    VERSION=$1 URL=$2 SIGNATURE=$3 PUB_DATE=${4:-2025-02-28T10:00:00Z} PLATFORM=${5:-linux-$(uname -m)-app} \
        python3 -c '
import json, os
print(json.dumps({"version": os.environ["VERSION"], "notes": "Fixes.", "pub_date": os.environ["PUB_DATE"],
                  "platforms": {os.environ["PLATFORM"]: {"url": os.environ["URL"], "signature": os.environ["SIGNATURE"]}}}))
' >"$work/www/linux/update.json"
}

good_signature=$(release good "zenmora-$version_b.tar.gz") || { echo "update e2e: no release archive" >&2; exit 1; }
good_url=$base/zenmora-$version_b.tar.gz

# run_update <--update-check|--update-install>: the installed program's answer in out, err, status.
run_update() {
    "$installation/bin/zenmora" "$1" >"$work/out" 2>"$work/err" </dev/null
    status=$?
}
one_line_containing() { [[ $(wc -l <"$work/err") -eq 1 ]] && grep -qF -- "$1" "$work/err"; }

echo "command line"
fresh_installation
manifest "$version_b" "$good_url" "$good_signature"
: >"$work/requests.log"
run_update --update-check
check "--update-check offers $version_b" \
    eval '[[ $status -eq 0 && $(cat "$work/out") == "update available: $version_b" ]]'
check "the manifest is asked for as application/json" \
    grep -qxF "/linux/update.json accept=application/json" "$work/requests.log"
check "a check changes nothing" untouched

"$release_program" --update-check >"$work/out" 2>"$work/err"
status=$?
check "the program that is installed ignores the test settings: it has no update source" \
    eval '[[ $status -eq 1 ]] && one_line_containing "this build has no update source"'
ZENMORA_TEST_UPDATE_CA_FILE= run_update --update-check
check "without the test authority the server is not trusted" \
    eval '[[ $status -eq 1 ]] && one_line_containing "the update manifest could not be fetched"'

run_update --update-install
check "--update-install installs $version_b" \
    eval '[[ $status -eq 0 ]] && grep -qF "installed $version_b" "$work/out"'
check "the installation now runs $version_b, in the same place" \
    eval '[[ $("$installation/bin/zenmora" --version) == "Zenmora $version_b" && $(ls -A "$opt") == zenmora ]]'
check "its content is the archive's folder" \
    diff -q <(snapshot "$installation") <(snapshot "$folder_b")
run_update --update-check
check "then it is up to date" eval '[[ $status -eq 0 && $(cat "$work/out") == "up to date" ]]'
run_update --update-install
check "and --update-install has nothing to do" eval '[[ $status -eq 0 && $(cat "$work/out") == "up to date" ]]'

fresh_installation
manifest "$version_b" "$base/redirect/zenmora-$version_b.tar.gz" "$good_signature" "2025-02-28T10:00:00+05:30" \
    "linux-$(uname -m)"
run_update --update-install
check "an https redirect and the plain platform key are followed" \
    eval '[[ $status -eq 0 && $("$installation/bin/zenmora" --version) == "Zenmora $version_b" ]]'

fresh_installation
manifest "$version_b" "$base/nolength/zenmora-$version_b.tar.gz" "$good_signature"
run_update --update-install
check "an archive sent without a Content-Length installs" eval '[[ $status -eq 0 ]]'

echo "hostile suite"
# refused <description> <text the one error line holds> <status>: the last run failed as it should
# and the installation is as it was. A manifest that offers nothing is not a failure: status 0.
refused() {
    local description=$1 fragment=$2 expected=${3:-1}
    if [[ $status -eq $expected ]] && { [[ $expected -eq 0 ]] || one_line_containing "$fragment"; } && untouched &&
        [[ $("$installation/bin/zenmora" --version) == "Zenmora $version_a" ]]; then
        pass "$description"
    else
        fail "$description (status $status: $(head -c 300 "$work/err"))"
    fi
}
hostile() { # hostile <description> <error text> <manifest arguments...>
    local description=$1 fragment=$2
    shift 2
    fresh_installation
    manifest "$@"
    run_update --update-install
    refused "$description" "$fragment"
}

stranger_signature=$(release good "stranger-$version_b.tar.gz" "$work/keys/stranger.key")
hostile "a signature by another key" "the signature was made with another key" \
    "$version_b" "$base/stranger-$version_b.tar.gz" "$stranger_signature"

cp "$work/www/zenmora-$version_b.tar.gz" "$work/www/tampered.tar.gz"
python3 -c 'import sys; p = sys.argv[1]; d = bytearray(open(p, "rb").read()); d[len(d) // 2] ^= 1; open(p, "wb").write(d)' \
    "$work/www/tampered.tar.gz"
hostile "one tampered byte" "the signature does not match the archive" \
    "$version_b" "$base/tampered.tar.gz" "$good_signature"

head -c -1000 "$work/www/zenmora-$version_b.tar.gz" >"$work/www/truncated.tar.gz"
hostile "a truncated download" "the signature does not match the archive" \
    "$version_b" "$base/truncated.tar.gz" "$good_signature"

hostile "a connection cut mid-body" "the update could not be downloaded" \
    "$version_b" "$base/cut/zenmora-$version_b.tar.gz" "$good_signature"

hostile "malformed base64" "the signature is not base64" \
    "$version_b" "$good_url" "${good_signature:0:40}*${good_signature:41}"

wrong_marker=$(python3 -c '
import base64, sys
lines = base64.b64decode(sys.argv[1]).decode().split("\n")
packed = bytearray(base64.b64decode(lines[1])); packed[1:2] = b"X"
lines[1] = base64.b64encode(bytes(packed)).decode()
print(base64.b64encode("\n".join(lines).encode()).decode())' "$good_signature")
hostile "a wrong algorithm marker" "the signature's algorithm is not Ed25519" \
    "$version_b" "$good_url" "$wrong_marker"

for offered in "$version_a" 0.0.1; do
    fresh_installation
    manifest "$offered" "$good_url" "$good_signature"
    run_update --update-install
    refused "a manifest offering $offered: up to date, nothing installed" "" 0
done

hostile "an http archive address" "is not an https address" \
    "$version_b" "http://127.0.0.1:$port/zenmora-$version_b.tar.gz" "$good_signature"
hostile "a redirect to http" "the update could not be downloaded" \
    "$version_b" "$base/redirect-http/zenmora-$version_b.tar.gz" "$good_signature"

fresh_installation
python3 -c 'import json, sys; print(json.dumps({"version": sys.argv[1], "url": "https://x/y", "signature": "x", "notes": "x" * 70000}))' \
    "$version_b" >"$work/www/linux/update.json"
run_update --update-install
refused "an oversized manifest" "the update manifest could not be fetched"

hostile "an archive announced as 10 GiB" "the update could not be downloaded" \
    "$version_b" "$base/huge" "$good_signature"
hostile "an archive without end and without a Content-Length" "the update could not be downloaded" \
    "$version_b" "$base/endless" "$good_signature"
fresh_installation
manifest "$version_b" "$good_url" "$good_signature"
ZENMORA_TEST_UPDATE_MAX_ARCHIVE_BYTES=100000 run_update --update-install
refused "an archive over the size bound" "the update could not be downloaded"

hostile "a pub_date that is not a date-time" "\"pub_date\" is not an RFC 3339 date-time" \
    "$version_b" "$good_url" "$good_signature" "28 February 2025"
hostile "no entry for this platform" "the manifest has no entry for" \
    "$version_b" "$good_url" "$good_signature" "2025-02-28T10:00:00Z" "darwin-x86_64-app"

fresh_installation
printf '{"version": "%s", "platforms":' "$version_b" >"$work/www/linux/update.json"
run_update --update-check
refused "a manifest that is not JSON" "the manifest is not JSON"
fresh_installation
ZENMORA_TEST_UPDATE_ENDPOINT=$base/status/500 run_update --update-check
refused "an endpoint answering 500" "the update manifest could not be fetched"

for kind in traversal absolute symlink hardlink device setuid no-program plain-tar zip; do
    case $kind in
        traversal | absolute) error="has an absolute path, \"..\"" ;;
        symlink) error="is a symbolic link that leaves its folder" ;;
        hardlink) error="is a hard link to something that is not a file unpacked before it" ;;
        device) error="is neither a file, a folder nor a link" ;;
        setuid) error="sets a set-id bit" ;;
        no-program) error="holds no bin/zenmora" ;;
        plain-tar | zip) error="the archive is not a gzip-compressed tar archive" ;;
    esac
    : >"$work/outside/hardlinked"
    signature=$(release "$kind" "$kind.tar.gz")
    rm -f "$work/outside/hardlinked"
    hostile "a signed archive: $kind" "$error" "$version_b" "$base/$kind.tar.gz" "$signature"
done

echo "the administrator's helper"
# The helper is what pkexec runs as root; here it runs directly, given what it must refuse.
run_helper() { # run_helper <archive> <signature> <version>
    "$installation/libexec/zenmora/zenmora-update-helper" --install "$1" --signature "$2" --version "$3" \
        >"$work/out" 2>"$work/err" </dev/null
    status=$?
}
fresh_installation
run_helper "$work/www/stranger-$version_b.tar.gz" "$stranger_signature" "$version_b"
refused "it verifies the signature itself" "the signature was made with another key"
fresh_installation
run_helper "$work/www/zenmora-$version_b.tar.gz" "$good_signature" 0.1.0
refused "it installs only a newer version than its own" "is not newer than the installed"
fresh_installation
run_helper "$work/www/zenmora-$version_b.tar.gz" "$good_signature" 9.9.9
refused "it installs only the version the archive holds" "the archive holds version $version_b, not the offered 9.9.9"
fresh_installation
"$installation/libexec/zenmora/zenmora-update-helper" --install "$work/www/zenmora-$version_b.tar.gz" >"$work/out" \
    2>"$work/err"
status=$?
refused "it refuses arguments it does not know" "usage:"
fresh_installation
run_helper "$work/www/zenmora-$version_b.tar.gz" "$good_signature" "$version_b"
check "it installs a release it verified" \
    eval '[[ $status -eq 0 && $("$installation/bin/zenmora" --version) == "Zenmora $version_b" ]]'

echo "desktop"
pictures=${ZM_UPDATE_PICTURES:-$work/pictures}
mkdir -p "$pictures"
start_desktop "$work" "$host_bin" || exit 1
export NO_AT_BRIDGE=1
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
fresh_installation
# The archive comes slowly, so that the download's progress can be seen.
manifest "$version_b" "$base/slow/zenmora-$version_b.tar.gz" "$good_signature"

# The test programs carry the probed page, which reports the banner's headline as "E2E main update …".
HOME=$work/home XDG_RUNTIME_DIR=$work/run ZENMORA_PAGE_CONSOLE=1 "$installation/bin/zenmora" >"$work/app.log" 2>&1 &
first_pid=$!
pids+=("$first_pid")
window_mapped() { "$x11" windows | awk -v role="$1" '$1 == role && $2 == "mapped" { found = 1 } END { exit !found }'; }
wait_until() { # wait_until <seconds> <command...>
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}
# The web view paints a moment after its window appears: a window of one or two colours shows
# nothing yet.
drawn() { (($("$x11" colours "$1") > 20)); }
# What the probed page said of the banner's headline, from line `from` of the log on.
headlines() { tail -n "+${1:-1}" "$work/app.log" | sed -n 's/^.*CONSOLE LOG E2E main update //p'; }
headline_says() { headlines | grep -qF -- "$1"; }
# Whether the banner's primary button is in sight, from line `from` of the log on: the probed page
# last said where in the page it is, and the window shows its fill there, below by the title bar's
# height. Its centre in the window goes to $work/spot for the click.
accent=c04459  # the primary button's fill
button_once() {
    local last x y
    last=$(tail -n "+${1:-1}" "$work/app.log" | sed -n 's/^.*CONSOLE LOG E2E main update-button //p' | tail -n1)
    [[ $last =~ ^([0-9]+)\ ([0-9]+)$ ]] || return 1
    x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]}
    "$x11" spot main "$accent" $((x - 40)) $((y - 8)) 80 100 2>/dev/null
}
# The wheel's turns are scrolled a while after they were sent, and a window caught between two
# frames shows the button on its way: a place counts once it holds for a moment.
button() {
    local first second
    first=$(button_once "$@") || return 1
    sleep 0.3
    second=$(button_once "$@") || return 1
    [[ $first == "$second" ]] && echo "$first" >"$work/spot"
}

check "version $version_a starts and its main window shows" wait_until 30 window_mapped main
# The board opens on today in the month's list, below the banner at its top: the wheel brings the
# banner into sight, as a user scrolling up does.
wheel() { # wheel <4: up | 5: down> <turns>
    local role state x y w h
    read -r role state x y w h < <("$x11" windows | awk '$1 == "main"') || return 1
    for _ in $(seq "$2"); do "$x11" press $((x + w / 2)) $((y + h / 2)) "$1"; done
}
check "its silent check finds $version_b: the banner offers it" \
    eval 'wait_until 30 headline_says "$version_b" && wheel 4 40 && wait_until 30 button'
sleep 1
"$x11" shot main "$pictures/banner.png"
# The settings area's last line says it too, at the foot of the board.
wheel 5 150
sleep 1.5
"$x11" shot main "$pictures/status-line.png"
wheel 4 150
check "the banner's button is in sight again" wait_until 30 button
wait_for "$work/host.log" "registered org.kde.StatusNotifierItem-$first_pid-1" 10
echo "activate 1000 300" >&6
if wait_until 10 window_mapped panel && wait_until 20 drawn panel; then
    sleep 1
    "$x11" shot panel "$pictures/panel-line.png"
    pass "the panel opens with the update line"
    echo "activate 1000 300" >&6
    wait_until 10 eval '! window_mapped panel'
else
    fail "the panel opens with the update line"
fi

wait_until 10 button
read -r x y <"$work/spot"
"$x11" click main "$x" "$y"
check "pressing install starts the download: the banner loses its button" wait_until 20 eval '! button'
sleep 1.5
"$x11" shot main "$pictures/downloading.png"
check "the banner shows the download's percent as it grows" \
    wait_until 60 eval 'headlines | grep -qE "[^0-9]([1-9]|[1-9][0-9])%$"'
check "once installed the banner offers the restart" wait_until 90 button
sleep 0.5
"$x11" shot main "$pictures/ready.png"
check "the installation holds $version_b while $version_a still runs" \
    eval '[[ $("$installation/bin/zenmora" --version) == "Zenmora $version_b" ]] && kill -0 $first_pid'

wait_until 10 button
read -r x y <"$work/spot"
before_restart=$(wc -l <"$work/app.log")
"$x11" click main "$x" "$y"
check "restart ends version $version_a" wait_until 20 eval '! kill -0 $first_pid 2>/dev/null'
wait "$first_pid" 2>/dev/null
restarted() {
    local line
    line=$(grep -o "registered org.kde.StatusNotifierItem-[0-9]*-1" "$work/host.log" | grep -v -- "-$first_pid-1" | tail -n1)
    [[ -n $line ]] || return 1
    second_pid=${line#registered org.kde.StatusNotifierItem-}
    second_pid=${second_pid%-1}
}
second_pid=
if wait_until 30 restarted; then
    pids+=("$second_pid")
    pass "the restart brings up a new process"
    check "it runs the installed program" \
        eval '[[ $(readlink "/proc/$second_pid/exe") == "$installation/bin/zenmora" ]]'
    check "which is version $version_b" \
        eval '[[ $("$(readlink "/proc/$second_pid/exe")" --version) == "Zenmora $version_b" ]]'
    check "its main window shows" wait_until 30 window_mapped main
    # The new page's first word on the banner is "none", and it says nothing else.
    check "and offers nothing: $version_b is current" \
        eval 'wait_until 30 eval "[[ \$(headlines $((before_restart + 1)) | head -n1) == none ]]" && sleep 4 &&
            ! button $((before_restart + 1)) && [[ -z $(headlines $((before_restart + 1)) | grep -vx none) ]]'
    "$x11" shot main "$pictures/restarted.png"
else
    fail "the restart brings up a new process"
fi

((failed == 0)) || echo "update e2e: logs kept in $work"
[[ -n ${ZM_UPDATE_PICTURES:-} ]] && echo "update e2e: pictures in $pictures"
echo "$passed passed, $failed failed"
((failed == 0))
