#!/usr/bin/env bash
# Runs every native benchmark of the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
for bench in build/release/*/*_bench; do
    echo "==> $bench"
    "$bench" --benchmark_min_time=0.2
done
