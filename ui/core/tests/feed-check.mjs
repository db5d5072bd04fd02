// The calendar feed from the WebAssembly core is the native `zenmora-cal feed`, byte for byte but
// for its stamp, in every language and kind; and ical.js, a second iCalendar reader beside the
// native tests' python3-icalendar, reads both with every event on a day that `days --json` lists
// with a passing observance. Usage:
//   node feed-check.mjs WASM_DIR CLI_PATH
import { execFileSync } from 'node:child_process';
import ICAL from 'ical.js';
import { loadCore } from './load-core.mjs';

const [wasmDir, cliPath] = process.argv.slice(2);
const core = await loadCore(wasmDir);
const cli = (...args) => execFileSync(cliPath, args, { maxBuffer: 1 << 28 }).toString();

const languages = ['uk', 'en', 'es', 'de', 'fr', 'ru'];
const kinds = {
  all: () => true,
  tsog: (o) => o.key === 'guru-rinpoche' || o.key === 'dakini',
  festivals: (o) => o.kind !== 'monthly',
};
const [from, to] = [2024, 2026];
const days = cli('days', `${from}-01-01`, `${to}-12-31`, '--zone', 'UTC', '--json')
  .trim().split('\n').map((line) => JSON.parse(line));

const unstamped = (text) => text.replace(/\r\nDTSTAMP:[0-9TZ]+/g, '');
const failures = [];
const fail = (message) => failures.length < 20 && failures.push(message);

JSON.parse(core.setTimeZone('UTC'));
for (const [kind, passes] of Object.entries(kinds)) {
  const expected = days.filter((day) => day.observances.some(passes)).map((day) => day.iso);
  for (const language of languages) {
    const where = `${kind}/${language}`;
    const fromWasm = JSON.parse(core.calendarFeed(kind, from, to, language, false));
    const native = cli('feed', '--kind', kind, '--from', `${from}`, '--to', `${to}`, '--lang', language, '--zone', 'UTC');
    if (unstamped(fromWasm) !== unstamped(native)) fail(`${where}: the wasm feed differs from the native one`);

    const calendar = new ICAL.Component(ICAL.parse(fromWasm));
    if (calendar.getFirstPropertyValue('x-wr-calname') !== cli('i18n', 't', `feed.${kind}`, '--lang', language).trimEnd()) {
      fail(`${where}: X-WR-CALNAME`);
    }
    const events = calendar.getAllSubcomponents('vevent');
    const dates = events.map((event) => event.getFirstPropertyValue('dtstart').toString());
    if (JSON.stringify(dates) !== JSON.stringify(expected)) fail(`${where}: event dates differ from days --json`);
    const uids = new Set(events.map((event) => event.getFirstPropertyValue('uid')));
    if (uids.size !== events.length) fail(`${where}: a UID repeats`);
    for (const event of events) {
      const start = event.getFirstPropertyValue('dtstart');
      const end = event.getFirstPropertyValue('dtend');
      if (!start.isDate || end.subtractDate(start).toSeconds() !== 86400) fail(`${where}: ${start} is not one whole day`);
      if (!event.getFirstPropertyValue('summary')) fail(`${where}: ${start} has no SUMMARY`);
    }
  }
  console.log(`${kind}: ${expected.length} events in each of ${languages.length} languages`);
}

// The eclipses, and a span left to the core: this year and the next two.
const eclipses = JSON.parse(core.calendarFeed('festivals', from, to, 'en', true));
const nativeEclipses = cli('feed', '--kind', 'festivals', '--from', `${from}`, '--to', `${to}`, '--lang', 'en', '--eclipses');
if (unstamped(eclipses) !== unstamped(nativeEclipses)) fail('eclipses: the wasm feed differs from the native one');
const peaks = new ICAL.Component(ICAL.parse(eclipses)).getAllSubcomponents('vevent')
  .map((event) => event.getFirstPropertyValue('dtstart')).filter((start) => !start.isDate);
if (peaks.length !== 12 || peaks.some((peak) => peak.zone !== ICAL.Timezone.utcTimezone)) fail('eclipses: not twelve peaks in UTC');

const thisYear = Number(JSON.parse(core.todayIso()).slice(0, 4));
const byDefault = new ICAL.Component(ICAL.parse(JSON.parse(core.calendarFeed('festivals', 0, 0, 'de', false))))
  .getAllSubcomponents('vevent').map((event) => event.getFirstPropertyValue('dtstart').year);
if (byDefault[0] !== thisYear || byDefault.at(-1) !== thisYear + 2) fail(`default span: ${byDefault[0]}–${byDefault.at(-1)}`);

const refused = JSON.parse(core.calendarFeed('monthly', from, to, 'en', false));
if (typeof refused.error !== 'string') fail('an unknown kind is not refused');

for (const failure of failures) console.error(failure);
process.exit(failures.length === 0 ? 0 : 1);
