# The core compiled to WebAssembly gives the same answers as the native build; the calendar feed
# is read by ical.js (from the page's packages) as well.
set -euo pipefail
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm >/dev/null
cmake --build --preset wasm
cmake --build --preset release --target zenmora-cal model_zone_dates
node ui/core/tests/engine-check.mjs build/wasm/ui/core build/release/cli/zenmora-cal
node ui/core/tests/records-check.mjs build/wasm/ui/core build/release/cli/zenmora-cal
node ui/core/tests/clock-check.mjs build/wasm/ui/core
node ui/core/tests/feed-check.mjs build/wasm/ui/core build/release/cli/zenmora-cal
node ui/core/tests/zone-check.mjs build/wasm/ui/core build/release/model/model_zone_dates
node ui/core/tests/lean-check.mjs build/wasm/ui/core
