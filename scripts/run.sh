#!/usr/bin/env bash
# Builds Zenmora and shows today's Tibetan date through the command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target zenmora-cal
build/release/cli/zenmora-cal today
