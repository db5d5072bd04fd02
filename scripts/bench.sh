#!/usr/bin/env bash
# Runs every native benchmark of the release build, then times a long listing of zenmora-cal
# against cat of the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
for bench in build/release/*/*_bench; do
    echo "==> $bench"
    "$bench" --benchmark_min_time=0.2
done
echo "==> zenmora-cal output beside cat"
build/release/cli/cli_output_weight build/release/cli/zenmora-cal --rounds "${ZM_BENCH_ROUNDS:-7}"
