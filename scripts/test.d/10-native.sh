# The release build: unit and CLI tests of every C++ module.
set -euo pipefail
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j2
