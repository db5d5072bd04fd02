#!/usr/bin/env bash
# Writes the published calendar feeds into build/feed/, ready for a static web host:
# calendar.ics (every practice day and festival), calendar-tsog.ics and calendar-festivals.ics in
# the reference language, and the same three in English under build/feed/en/. Each covers this
# year and the next two, so make them again at least once a year.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/release/cli/zenmora-cal
out=build/feed
mkdir -p build
work=$(mktemp -d build/feed.XXXXXX)
trap 'rm -rf "$work"' EXIT
for language in uk en; do
    dir=$work
    [[ $language == uk ]] || dir=$work/$language
    mkdir -p "$dir"
    for kind in all tsog festivals; do
        name=calendar.ics
        [[ $kind == all ]] || name=calendar-$kind.ics
        "$cli" feed --kind "$kind" --lang "$language" --zone UTC >"$dir/$name"
    done
done
rm -rf "$out"
mv "$work" "$out"
trap - EXIT
find "$out" -name '*.ics' -printf '%p  %s bytes\n' | sort
