# The parsers of outside input under libFuzzer, briefly: the ISO date and timestamp readers and
# the zone-file reader (seeded with the system's zone files).
set -euo pipefail
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target iso_fuzz tzif_fuzz
seconds=${ZM_FUZZ_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/iso" "$work/tzif"
printf '2025-02-28' >"$work/iso/date"
printf '2025-02-27T23:30:00.5+02:00' >"$work/iso/timestamp"
for zone in Europe/Kyiv America/St_Johns Australia/Sydney Asia/Kathmandu Pacific/Kiritimati UTC; do
    cp "/usr/share/zoneinfo/$zone" "$work/tzif/${zone//\//_}"
done
build/fuzz/engine/iso_fuzz -max_total_time="$seconds" -max_len=64 "$work/iso" 2>&1 | tail -2
build/fuzz/model/tzif_fuzz -max_total_time="$seconds" -max_len=4096 "$work/tzif" 2>&1 | tail -2
