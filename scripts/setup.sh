#!/usr/bin/env bash
# Installs what the build, the tests and the app need on Debian 12: the Debian packages listed in
# scripts/packages.txt that are missing, and the page's npm packages from its lock file.
# Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < <(grep -vE '^\s*(#|$)' scripts/packages.txt)
missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# Node.js may come from elsewhere than Debian (its npm then conflicts with Debian's npm package):
# any working node and npm will do.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's packages, exactly as locked; skipped while the lock file is unchanged.
if [[ -f ui/package-lock.json ]]; then
    stamp=ui/node_modules/.zenmora-lock
    if [[ ! -f $stamp ]] || ! cmp -s ui/package-lock.json "$stamp"; then
        (cd ui && npm ci --no-audit --no-fund)
        cp ui/package-lock.json "$stamp"
    fi
fi
