# The parsers of outside input under libFuzzer, briefly: the ISO date and timestamp readers, the
# zone-file reader (seeded with the system's zone files), the shell's reader of page messages and
# its check of a calendar text a page asks it to save, and the update service's readers of
# manifests, signatures and release archives.
set -euo pipefail
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target iso_fuzz tzif_fuzz message_fuzz calendar_file_fuzz manifest_fuzz minisign_fuzz \
    archive_fuzz
seconds=${ZM_FUZZ_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/iso" "$work/tzif" "$work/message" "$work/calendar" "$work/manifest" "$work/minisign" "$work/archive"
printf '2025-02-28' >"$work/iso/date"
printf '2025-02-27T23:30:00.5+02:00' >"$work/iso/timestamp"
printf '{"command":"set_tray_title","args":{"title":"15 \\u00b7 Chotrul \\ud83e\\udeb7"}}' >"$work/message/title"
printf '{"command":"event|emit","args":{"event":"open-day","payload":[{"a":["2025-02-28"]}]}}' >"$work/message/emit"
printf 'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:\xd0\x94\xd0\xb0\xd0\xb2\xd0\xb0 \xe0\xbc\xa1\r\n \xc2\xb7\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' \
    >"$work/calendar/feed"
for zone in Europe/Kyiv America/St_Johns Australia/Sydney Asia/Kathmandu Pacific/Kiritimati UTC; do
    cp "/usr/share/zoneinfo/$zone" "$work/tzif/${zone//\//_}"
done
printf '{"version":"0.2.0","notes":"Fixes.","pub_date":"2025-02-28T10:00:00Z","platforms":{"linux-x86_64-app":{"url":"https://example.org/a.tar.gz","signature":"c2ln"}}}' \
    >"$work/manifest/platforms"
printf '{"version":"0.2.0","url":"https://example.org/a.tar.gz","signature":"c2ln"}' >"$work/manifest/single"
mkdir -p "$work/release/zenmora-0.2.0/bin" "$work/release/zenmora-0.2.0/share/zenmora"
printf 'program' >"$work/release/zenmora-0.2.0/bin/zenmora"
printf 'Zenmora 0.2.0\n' >"$work/release/zenmora-0.2.0/share/zenmora/installation"
ln -s zenmora "$work/release/zenmora-0.2.0/bin/link"
tar -C "$work/release" -czf "$work/archive/release.tar.gz" zenmora-0.2.0
minisign -G -W -p "$work/seed.pub" -s "$work/seed.key" >/dev/null
minisign -S -s "$work/seed.key" -m "$work/archive/release.tar.gz" -x "$work/seed.minisig" >/dev/null
base64 -w0 "$work/seed.minisig" >"$work/minisign/signature"
base64 -w0 "$work/seed.pub" >"$work/minisign/key"
build/fuzz/engine/iso_fuzz -max_total_time="$seconds" -max_len=64 "$work/iso" 2>&1 | tail -2
build/fuzz/model/tzif_fuzz -max_total_time="$seconds" -max_len=4096 "$work/tzif" 2>&1 | tail -2
build/fuzz/shell/message_fuzz -max_total_time="$seconds" -max_len=4096 "$work/message" 2>&1 | tail -2
build/fuzz/shell/calendar_file_fuzz -max_total_time="$seconds" -max_len=1024 "$work/calendar" 2>&1 | tail -2
short=$(((seconds + 1) / 2))
build/fuzz/shell/manifest_fuzz -max_total_time="$short" -max_len=2048 "$work/manifest" 2>&1 | tail -2
build/fuzz/shell/minisign_fuzz -max_total_time="$short" -max_len=1024 "$work/minisign" 2>&1 | tail -2
build/fuzz/shell/archive_fuzz -max_total_time="$short" -max_len=8192 "$work/archive" 2>&1 | tail -2
