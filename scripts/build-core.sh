#!/usr/bin/env bash
# Builds the core to WebAssembly and puts zenmora-core.mjs and .wasm into ui/core/dist for the page.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target zenmora-core
mkdir -p ui/core/dist
cp build/wasm/ui/core/zenmora-core.mjs build/wasm/ui/core/zenmora-core.wasm ui/core/dist/
