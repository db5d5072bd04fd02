# The parsers of outside input under libFuzzer, briefly: the ISO date and timestamp readers, the
# zone-file reader (seeded with the system's zone files), the shell's reader of page messages and
# its check of a calendar text a page asks it to save.
set -euo pipefail
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target iso_fuzz tzif_fuzz message_fuzz calendar_file_fuzz
seconds=${ZM_FUZZ_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/iso" "$work/tzif" "$work/message" "$work/calendar"
printf '2025-02-28' >"$work/iso/date"
printf '2025-02-27T23:30:00.5+02:00' >"$work/iso/timestamp"
printf '{"command":"set_tray_title","args":{"title":"15 \\u00b7 Chotrul \\ud83e\\udeb7"}}' >"$work/message/title"
printf '{"command":"event|emit","args":{"event":"open-day","payload":[{"a":["2025-02-28"]}]}}' >"$work/message/emit"
printf 'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:\xd0\x94\xd0\xb0\xd0\xb2\xd0\xb0 \xe0\xbc\xa1\r\n \xc2\xb7\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' \
    >"$work/calendar/feed"
for zone in Europe/Kyiv America/St_Johns Australia/Sydney Asia/Kathmandu Pacific/Kiritimati UTC; do
    cp "/usr/share/zoneinfo/$zone" "$work/tzif/${zone//\//_}"
done
build/fuzz/engine/iso_fuzz -max_total_time="$seconds" -max_len=64 "$work/iso" 2>&1 | tail -2
build/fuzz/model/tzif_fuzz -max_total_time="$seconds" -max_len=4096 "$work/tzif" 2>&1 | tail -2
build/fuzz/shell/message_fuzz -max_total_time="$seconds" -max_len=4096 "$work/message" 2>&1 | tail -2
build/fuzz/shell/calendar_file_fuzz -max_total_time="$seconds" -max_len=1024 "$work/calendar" 2>&1 | tail -2
