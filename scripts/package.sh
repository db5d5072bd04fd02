#!/usr/bin/env bash
# Builds the release packages from a release build, into build/package/:
#   zenmora-<version>-linux-<arch>.tar.gz  one installation directory, zenmora-<version>/
#   zenmora_<version>_<debian arch>.deb    the same files under /usr
# The page is built first, so the program embeds the real one. Sign the archive with
# scripts/release.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -f ui/package.json && -z ${ZM_PACKAGE_KEEP_PAGE:-} ]]; then
    (cd ui && npm run build --silent)
fi
[[ -f ui/dist/index.html ]] || { echo "package: ui/dist holds no page; build it with npm run build in ui/" >&2; exit 1; }
cmake --preset release >/dev/null
cmake --build --preset release --target zenmora zenmora-cal zenmora-update-helper

version=$(sed -n 's/^project(zenmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
out=build/package
mkdir -p "$out"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The archive: the installation directory, owned by nobody in particular, in a fixed order and time.
folder=zenmora-$version
cmake --install build/release --prefix "$stage/$folder" --strip >/dev/null
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
archive=$out/$folder-linux-$(uname -m).tar.gz
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" --format=gnu \
    -C "$stage" -cf - "$folder" | gzip -9n >"$archive.part"
mv "$archive.part" "$archive"

# The Debian package, from the same install rules with /usr as the prefix.
rm -rf "$out/deb"
(cd build/release && cpack -G DEB -B "$PWD/../package/deb" >/dev/null)
debs=("$out"/deb/zenmora_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "package: CPack made no Debian package" >&2; exit 1; }
deb=$out/$(basename "${debs[0]}")
mv "${debs[0]}" "$deb"
rm -rf "$out/deb"

(cd "$out" && sha256sum "$(basename "$archive")" "$(basename "$deb")" >SHA256SUMS)
echo "package: $archive"
echo "package: $deb"
