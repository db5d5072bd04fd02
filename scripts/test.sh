#!/usr/bin/env bash
# Runs every test stage in scripts/test.d in order; the first failing stage stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
for stage in scripts/test.d/*.sh; do
    echo "==> ${stage##*/}"
    start=$SECONDS
    bash "$stage"
    echo "==> ${stage##*/} passed in $((SECONDS - start)) s"
done
echo "all tests passed"
