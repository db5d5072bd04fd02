#!/usr/bin/env bash
# Installs Zenmora for the current user, without root: the release archive's installation
# directory becomes ~/.local/opt/zenmora (an older one there is replaced), and a desktop entry in
# ~/.local/share/applications starts it. Later versions arrive through the app's own updates.
#
#   scripts/install-user.sh [ARCHIVE]    default: the archive make package built
set -euo pipefail
cd "$(dirname "$0")/.."

archive=${1:-}
if [[ -z $archive ]]; then
    version=$(sed -n 's/^project(zenmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    archive=build/package/zenmora-$version-linux-$(uname -m).tar.gz
fi
[[ -f $archive ]] || { echo "install-user: no archive $archive (make package builds it)" >&2; exit 1; }
[[ -n ${HOME:-} && $HOME == /* ]] || { echo "install-user: HOME is not set" >&2; exit 1; }

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
[[ $data_home == /* ]] || data_home=$HOME/.local/share
opt=$HOME/.local/opt
target=$opt/zenmora
mkdir -p "$opt" "$data_home/applications"

# Unpacked beside the target, so that it moves into place with a rename.
work=$(mktemp -d "$opt/.zenmora-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -xzf "$archive" -C "$work" --no-same-owner --no-same-permissions --delay-directory-restore
folders=("$work"/*)
[[ ${#folders[@]} -eq 1 && -d ${folders[0]} && ${folders[0]##*/} == zenmora-* ]] ||
    { echo "install-user: the archive does not hold one zenmora-<version> folder" >&2; exit 1; }
new=${folders[0]}
[[ -x $new/bin/zenmora && ! -L $new/bin/zenmora && -f $new/share/zenmora/installation ]] ||
    { echo "install-user: the archive is not a complete installation" >&2; exit 1; }

if [[ -e $target || -L $target ]]; then
    [[ -f $target/share/zenmora/installation ]] ||
        { echo "install-user: $target exists and is not a Zenmora installation; not replacing it" >&2; exit 1; }
    mv -T "$target" "$work/previous"
    if ! mv -T "$new" "$target"; then
        mv -T "$work/previous" "$target"
        echo "install-user: the new installation could not be put in place" >&2
        exit 1
    fi
else
    mv -T "$new" "$target"
fi

# The desktop entry names the program and icon by their full paths: Exec quoted and escaped by the
# entry format's rules, Icon as a string value.
quote() {
    local text=$1 out='"' c i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        case $c in
            '"' | '`' | '$') out+='\\'$c ;;
            '\') out+='\\\\' ;;
            '%') out+='%%' ;;
            *) out+=$c ;;
        esac
    done
    printf '%s"' "$out"
}
icon=$target/share/icons/hicolor/256x256/apps/zenmora.png
entry=$data_home/applications/zenmora.desktop
while IFS= read -r line; do
    case $line in
        Exec=*) printf 'Exec=%s\n' "$(quote "$target/bin/zenmora")" ;;
        Icon=*) printf 'Icon=%s\n' "${icon//\\/\\\\}" ;;
        *) printf '%s\n' "$line" ;;
    esac
done <"$target/share/applications/zenmora.desktop" >"$entry.part"
mv "$entry.part" "$entry"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$data_home/applications" || true

echo "install-user: Zenmora $("$target/bin/zenmora" --version 2>/dev/null | sed 's/^Zenmora //') is in $target"
echo "install-user: its menu entry is $entry"
