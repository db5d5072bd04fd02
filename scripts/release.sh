#!/usr/bin/env bash
# Signs a release archive with the maker's minisign key and writes the update manifest for it.
#
#   scripts/release.sh --key SECRET_KEY_FILE --url-base https://HOST/linux [options]
#
#   --key FILE          the minisign secret key (kept by the maker, never in the repository)
#   --url-base URL      the https address the archive will be published under (URL/ARCHIVE_NAME)
#   --archive FILE      the archive; default build/package/zenmora-<version>-linux-<arch>.tar.gz
#   --notes TEXT        release notes shown in the update prompt
#   --public-key FILE   the public key the signature must verify with; default packaging/zenmora.pub
#   --out DIR           where ARCHIVE.minisig and update.json go; default the archive's folder
#
# The manifest names the archive under the platform key linux-<arch>-app; publish both files and
# the archive at ZM_UPDATE_ENDPOINT's host.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
key= url_base= archive= notes= public_key=packaging/zenmora.pub out=
while (($#)); do
    case $1 in
        --key) key=${2:?}; shift 2 ;;
        --url-base) url_base=${2:?}; shift 2 ;;
        --archive) archive=${2:?}; shift 2 ;;
        --notes) notes=${2?}; shift 2 ;;
        --public-key) public_key=${2:?}; shift 2 ;;
        --out) out=${2:?}; shift 2 ;;
        *) usage ;;
    esac
done
[[ -n $key && -n $url_base ]] || usage
[[ $url_base == https://* ]] || { echo "release: --url-base must be an https address" >&2; exit 2; }
command -v minisign >/dev/null || { echo "release: minisign is not installed (apt install minisign)" >&2; exit 1; }

arch=$(uname -m)
if [[ -z $archive ]]; then
    version=$(sed -n 's/^project(zenmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    archive=build/package/zenmora-$version-linux-$arch.tar.gz
fi
[[ -f $archive ]] || { echo "release: no archive $archive (make package builds it)" >&2; exit 1; }

# The version is the archive's own: the name of its one root folder.
root=$(tar -tzf "$archive" | sed -n '1s|/.*||p')
[[ $root =~ ^zenmora-([0-9]+\.[0-9]+\.[0-9]+([-+][0-9A-Za-z.+-]*)?)$ ]] ||
    { echo "release: the archive's root is \"$root\", not zenmora-<version>" >&2; exit 1; }
version=${BASH_REMATCH[1]}
if tar -tzf "$archive" | grep -qv "^$root/"; then
    echo "release: the archive holds more than its folder $root/" >&2
    exit 1
fi

name=$(basename "$archive")
out=${out:-$(dirname "$archive")}
mkdir -p "$out"
signature=$out/$name.minisig
minisign -S -s "$key" -m "$archive" -x "$signature" -t "file:$name version:$version" >/dev/null
minisign -V -q -p "$public_key" -m "$archive" -x "$signature" ||
    { echo "release: the signature does not verify with $public_key" >&2; rm -f "$signature"; exit 1; }

VERSION=$version NOTES=$notes URL="${url_base%/}/$name" SIGNATURE=$(base64 -w0 "$signature") \
    PLATFORM="linux-$arch-app" PUB_DATE=$(date -u +%Y-%m-%dT%H:%M:%SZ) python3 - >"$out/update.json" <<'PY'
import json, os
manifest = {
    "version": os.environ["VERSION"],
    "pub_date": os.environ["PUB_DATE"],
    "platforms": {os.environ["PLATFORM"]: {"url": os.environ["URL"], "signature": os.environ["SIGNATURE"]}},
}
if os.environ["NOTES"]:
    manifest["notes"] = os.environ["NOTES"]
print(json.dumps(manifest, ensure_ascii=False, indent=2))
PY
echo "release: $signature"
echo "release: $out/update.json (version $version)"
