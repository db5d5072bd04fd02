# The parsers of outside input under libFuzzer, briefly: the ISO date and timestamp readers, the
# zone-file reader (seeded with the system's zone files) and the shell's reader of page messages.
set -euo pipefail
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target iso_fuzz tzif_fuzz message_fuzz
seconds=${ZM_FUZZ_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/iso" "$work/tzif" "$work/message"
printf '2025-02-28' >"$work/iso/date"
printf '2025-02-27T23:30:00.5+02:00' >"$work/iso/timestamp"
printf '{"command":"set_tray_title","args":{"title":"15 \\u00b7 Chotrul \\ud83e\\udeb7"}}' >"$work/message/title"
printf '{"command":"event|emit","args":{"event":"open-day","payload":[{"a":["2025-02-28"]}]}}' >"$work/message/emit"
for zone in Europe/Kyiv America/St_Johns Australia/Sydney Asia/Kathmandu Pacific/Kiritimati UTC; do
    cp "/usr/share/zoneinfo/$zone" "$work/tzif/${zone//\//_}"
done
build/fuzz/engine/iso_fuzz -max_total_time="$seconds" -max_len=64 "$work/iso" 2>&1 | tail -2
build/fuzz/model/tzif_fuzz -max_total_time="$seconds" -max_len=4096 "$work/tzif" 2>&1 | tail -2
build/fuzz/shell/message_fuzz -max_total_time="$seconds" -max_len=4096 "$work/message" 2>&1 | tail -2
