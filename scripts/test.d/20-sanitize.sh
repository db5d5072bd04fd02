# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize -j2

# The CLI's long listings run on two threads: their tests under ThreadSanitizer.
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target zenmora-cal cli_tests cli_blocks_tests
ctest --preset tsan -j2 -R '^(Blocks|CliDays|CliOutput)\.'
