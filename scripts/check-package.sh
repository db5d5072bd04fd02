#!/usr/bin/env bash
# Checks what scripts/package.sh made. Usage: check-package.sh <package directory>
set -uo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: check-package.sh <package directory>}
version=$(sed -n 's/^project(zenmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
archive=$out/zenmora-$version-linux-$(uname -m).tar.gz
debs=("$out"/zenmora_"$version"_*.deb)
deb=${debs[0]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() { # check <description> <command...>
    local description=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "  ok   $description"
    else
        failed=$((failed + 1))
        echo "  FAIL $description"
    fi
}

expected_files="bin/zenmora
bin/zenmora-cal
bin/zenmora-web.so
libexec/zenmora/zenmora-update-helper
share/applications/zenmora.desktop
share/doc/zenmora/changelog.gz
share/doc/zenmora/copyright
share/icons/hicolor/128x128/apps/zenmora.png
share/icons/hicolor/256x256/apps/zenmora.png
share/icons/hicolor/32x32/apps/zenmora.png
share/zenmora/installation"

echo "release archive"
tar -tvzf "$archive" >"$work/archive.list" || { echo "check-package: $archive is not a gzip tar" >&2; exit 1; }
check "it holds one folder, zenmora-$version/, owned by root" \
    eval '! awk '\''{ print $6 }'\'' "$work/archive.list" | grep -qv "^zenmora-$version/" && ! awk '\''{ print $2 }'\'' "$work/archive.list" | grep -qv "^0/0$"'
check "the folder is a complete installation" \
    diff <(awk '$1 ~ /^-/ { sub("^zenmora-'"$version"'/", "", $6); print $6 }' "$work/archive.list" | sort) \
    <(sort <<<"$expected_files")
check "its programs are executable" \
    eval '[[ $(grep -cE "^-rwxr-xr-x .* zenmora-$version/(bin/zenmora|bin/zenmora-cal|libexec/zenmora/zenmora-update-helper)$" "$work/archive.list") -eq 3 ]]'
mkdir -p "$work/archive"
tar -xzf "$archive" -C "$work/archive"
check "its program tells its version" \
    eval '[[ $("$work/archive/zenmora-$version/bin/zenmora" --version) == "Zenmora $version" ]]'
check "its desktop entry validates" desktop-file-validate "$work/archive/zenmora-$version/share/applications/zenmora.desktop"
check "its program loads its web module" \
    eval '! "$work/archive/zenmora-$version/bin/zenmora" --update-check 2>&1 | grep -q "web module"'

echo "Debian package"
check "there is one, $(basename "$deb")" test -f "$deb"
dpkg-deb -c "$deb" >"$work/deb.list"
check "it installs the same files under /usr" \
    diff <(awk '$1 ~ /^-/ { sub("^\\./usr/", "", $6); print $6 }' "$work/deb.list" | sort) <(sort <<<"$expected_files")
check "it names its package, version and library dependencies" \
    eval '[[ $(dpkg-deb -f "$deb" Package) == zenmora && $(dpkg-deb -f "$deb" Version) == "$version" ]] && dpkg-deb -f "$deb" Depends | grep -q libwebkit2gtk-4.1'
lintian --fail-on error --suppress-tags no-manual-page "$deb" >"$work/lintian.log" 2>&1
status=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/       /'
check "lintian finds no error" test "$status" -eq 0
mkdir -p "$work/root"
dpkg-deb -x "$deb" "$work/root"
check "its desktop entry validates" desktop-file-validate "$work/root/usr/share/applications/zenmora.desktop"
check "its program runs from /usr/bin" eval '[[ $("$work/root/usr/bin/zenmora" --version) == "Zenmora $version" ]]'
check "its program loads its web module from /usr/bin" \
    eval '! "$work/root/usr/bin/zenmora" --update-check 2>&1 | grep -q "web module"'

echo "user installation"
home=$work/home
mkdir -p "$home"
check "install-user.sh installs without root" eval 'HOME=$home bash scripts/install-user.sh "$archive" >/dev/null'
check "the installation is under ~/.local/opt/zenmora" \
    eval '[[ $("$home/.local/opt/zenmora/bin/zenmora" --version) == "Zenmora $version" ]]'
check "its desktop entry validates and starts that program" \
    eval 'desktop-file-validate "$home/.local/share/applications/zenmora.desktop" && grep -qxF "Exec=\"$home/.local/opt/zenmora/bin/zenmora\"" "$home/.local/share/applications/zenmora.desktop"'
check "a second run replaces it and leaves nothing beside it" \
    eval 'HOME=$home bash scripts/install-user.sh "$archive" >/dev/null && [[ $(ls -A "$home/.local/opt") == zenmora ]]'
rm -rf "$home/.local/opt/zenmora"
mkdir -p "$home/.local/opt/zenmora"
: >"$home/.local/opt/zenmora/mine"
check "a folder that is not an installation is not replaced" \
    eval '! HOME=$home bash scripts/install-user.sh "$archive" 2>/dev/null && [[ -f "$home/.local/opt/zenmora/mine" ]]'

echo "signed release"
minisign -G -W -p "$work/test.pub" -s "$work/test.key" >/dev/null
check "release.sh signs the archive and writes the manifest" \
    eval 'bash scripts/release.sh --key "$work/test.key" --public-key "$work/test.pub" --archive "$archive" \
        --url-base https://updates.example.org/linux --notes "Fixes." --out "$work/release" >/dev/null'
check "the manifest names the version, the date and the archive for linux-$(uname -m)-app" \
    python3 - "$work/release/update.json" "$version" "linux-$(uname -m)-app" "$(basename "$archive")" <<'PY'
import json, re, sys
manifest = json.load(open(sys.argv[1]))
entry = manifest["platforms"][sys.argv[3]]
assert manifest["version"] == sys.argv[2], manifest["version"]
assert manifest["notes"] == "Fixes."
assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", manifest["pub_date"]), manifest["pub_date"]
assert entry["url"] == "https://updates.example.org/linux/" + sys.argv[4], entry["url"]
PY
python3 -c 'import base64, json, sys; sys.stdout.buffer.write(base64.b64decode(json.load(open(sys.argv[1]))["platforms"][sys.argv[2]]["signature"]))' \
    "$work/release/update.json" "linux-$(uname -m)-app" >"$work/from-manifest.minisig"
check "its signature verifies with the public key" \
    minisign -V -q -p "$work/test.pub" -m "$archive" -x "$work/from-manifest.minisig"
check "a key that is not the maker's is refused" \
    eval '! bash scripts/release.sh --key "$work/test.key" --archive "$archive" --url-base https://x/linux --out "$work/refused" 2>/dev/null'

echo "$passed passed, $failed failed"
((failed == 0))
