#!/usr/bin/env python3
"""The calendar feed read back by a real iCalendar parser (Debian's python3-icalendar), in every
language and kind: every event falls on a day that `days --json` lists with a passing observance,
and every such day has its event; titles, notes and the calendar's name read back exactly as the
catalogs give them; UIDs stay the same from one run to the next.

Usage: feed_check.py PATH/TO/zenmora-cal
"""
import datetime
import json
import subprocess
import sys

from icalendar import Calendar

CLI = sys.argv[1]
LANGUAGES = ["uk", "en", "es", "de", "fr", "ru"]
KINDS = {
    "all": lambda o: True,
    "tsog": lambda o: o["key"] in ("guru-rinpoche", "dakini"),
    "festivals": lambda o: o["kind"] != "monthly",
}
# 2024 doubles its sixth month; the span runs across two Losars.
FROM, TO = "2024", "2026"


def run(*args):
    return subprocess.run([CLI, *args], check=True, capture_output=True).stdout


_texts = {}


def text(key, language):
    if (key, language) not in _texts:
        _texts[key, language] = run("i18n", "t", key, "--lang", language).decode().rstrip("\n")
    return _texts[key, language]


def check_lines(raw, where):
    assert raw.endswith(b"\r\n"), where
    for number, line in enumerate(raw[:-2].split(b"\r\n"), 1):
        assert b"\n" not in line and b"\r" not in line, f"{where}: line {number} has a bare line end"
        assert len(line) <= 75, f"{where}: line {number} has {len(line)} octets"
        line.decode("utf-8")  # a fold never cuts a character


def feed(kind, language, today="2025-01-01", *more):
    return run("feed", "--kind", kind, "--from", FROM, "--to", TO, "--lang", language,
               "--zone", "UTC", "--today", today, *more)


def main():
    days = [json.loads(line) for line in run("days", f"{FROM}-01-01", f"{TO}-12-31", "--zone", "UTC", "--json").splitlines()]
    failures = 0
    for kind, passes in KINDS.items():
        expected = []
        for day in days:
            passing = [o for o in day["observances"] if passes(o)]
            if passing:
                expected.append((datetime.date.fromisoformat(day["iso"]), passing))
        for language in LANGUAGES:
            where = f"{kind}/{language}"
            raw = feed(kind, language)
            check_lines(raw, where)
            calendar = Calendar.from_ical(raw)
            assert str(calendar["X-WR-CALNAME"]) == text(f"feed.{kind}", language), where
            assert str(calendar["X-WR-CALDESC"]) == text("feed.description", language), where
            events = calendar.walk("VEVENT")
            got = [(e.decoded("DTSTART"), e.decoded("DTEND")) for e in events]
            want = [(date, date + datetime.timedelta(days=1)) for date, _ in expected]
            if got != want:
                failures += 1
                print(f"{where}: event dates differ from days --json", file=sys.stderr)
                continue
            uids = [str(e["UID"]) for e in events]
            assert len(set(uids)) == len(uids), f"{where}: a UID repeats"
            for event, (date, passing) in zip(events, expected):
                titles = [text(f"observance.{o['key']}.title", language) for o in passing]
                summary = str(event["SUMMARY"])
                if summary != " \u00b7 ".join(titles):
                    failures += 1
                    print(f"{where} {date}: SUMMARY {summary!r}", file=sys.stderr)
                description = str(event["DESCRIPTION"])
                for o in passing:
                    note = text(f"observance.{o['key']}.note", language)
                    if note not in description:
                        failures += 1
                        print(f"{where} {date}: DESCRIPTION lacks {note!r}", file=sys.stderr)
            # Another run at another time: the same UIDs, a new stamp.
            again = Calendar.from_ical(feed(kind, language, "2025-07-01")).walk("VEVENT")
            assert [str(e["UID"]) for e in again] == uids, f"{where}: UIDs differ between runs"
            assert again[0].decoded("DTSTAMP") != events[0].decoded("DTSTAMP"), where
        print(f"{kind}: {len(expected)} events in each of {len(LANGUAGES)} languages")

    # Eclipses: timed in UTC at their peak.
    eclipses = [e for e in Calendar.from_ical(feed("festivals", "en", "2025-01-01", "--eclipses")).walk("VEVENT")
                if isinstance(e.decoded("DTSTART"), datetime.datetime)]
    peaks = sorted(e.decoded("DTSTART") for e in eclipses)
    assert len(peaks) == 12, peaks  # four in each of 2024, 2025 and 2026
    assert all(p.tzinfo is not None and p.utcoffset() == datetime.timedelta(0) for p in peaks)
    assert peaks[1].strftime("%Y-%m-%dT%H:%M") == "2024-04-08T18:17", peaks[1]
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
