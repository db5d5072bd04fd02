#!/usr/bin/env bash
# What Zenmora weighs beside its yardsticks, every figure measured in the same run: the shell's
# memory, idle cost and start (shell/bench/weight.sh), the page's first drawing beside the same
# markup served static (ui/scripts/measure.mjs), and the core's calls in WebAssembly beside native
# (ui/scripts/measure-core.mjs). Prints the table at the end. Not a test: nothing is asserted.
#   scripts/bench-weight.sh [rounds]      (default 5; ZM_WEIGHT_IDLE sets the idle seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}

echo "==> building the page, the core and the shell" >&2
(cd ui && npm run --silent build >&2)
cmake --preset release >/dev/null
cmake --build --preset release >&2

# Each step's output goes through a file: tee to /dev/stderr would reopen, and so empty, a log file
# that stderr is redirected to.
rows=$(mktemp)
out=$(mktemp)
trap 'rm -f "$rows" "$out"' EXIT
echo "==> the shell beside a bare web view and a bare status item" >&2
shell/bench/weight.sh build/release "$rounds" >"$out"
cat "$out" >&2
cat "$out" >>"$rows"
echo "==> the page's first drawing in headless Chromium" >&2
(cd ui && node scripts/measure.mjs "$rounds" --table) >"$out"
cat "$out" >&2
grep '^|' "$out" >>"$rows"
echo "==> the core's calls in WebAssembly and natively" >&2
(cd ui && node scripts/measure-core.mjs "$rounds" --table) >"$out"
cat "$out" >&2
grep '^|' "$out" >>"$rows"
echo "==> a long listing of the CLI beside cat of the same bytes" >&2
listing=$(build/release/cli/cli_output_weight build/release/cli/zenmora-cal --rounds "$rounds")
echo "$listing" >&2
awk -v command='`days 1900-01-01 2100-12-31 --zone UTC --json`' '
    $1 == "zenmora-cal" && NF == 4 { wall = $2; peak = $4 }
    $1 == "cat" { catWall = $2; catPeak = $4 }
    $1 == "ratio" { ratio = $2 }
    END { printf "| %s | %.2f s, %.1f MiB peak | `cat` %.3f s, %.1f MiB peak | %s | ≤ 15, peak ≤ 8 MiB |\n", command, wall, peak, catWall, catPeak, ratio }
' <<<"$listing" >>"$rows"

echo
echo "Zenmora's weight, medians of $rounds rounds on $(nproc) processors; load average now $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| figure | Zenmora | reference | ratio | aim |"
echo "|---|---|---|---|---|"
cat "$rows"
