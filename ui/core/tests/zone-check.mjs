// The WebAssembly core must put every instant on the same civil date as the native build, in zones
// with changes of the clocks, odd offsets and a skipped day, through years of those changes and at
// both ends of the range: every quarter of an hour and the second before it, so that a wrong
// offset or a change found at the wrong second shows at some local midnight. Usage:
//   node zone-check.mjs WASM_DIR ZONE_DATES_PATH
import { execFileSync } from 'node:child_process';
import { loadCore } from './load-core.mjs';

const [wasmDir, zoneDates] = process.argv.slice(2);
const core = await loadCore(wasmDir);

const yearStart = (year) => {
  const date = new Date(Date.UTC(2000, 0, 1));
  date.setUTCFullYear(year);
  return date.getTime() / 1000;
};
const STEP = 900;
const cases = [
  ['Europe/Kyiv', [807, 1990, 2025, 3199]],
  ['Pacific/Kiritimati', [1994, 3199]],
  ['Asia/Kathmandu', [807, 1986]],
  ['America/St_Johns', [2025, 3199]],
  ['Australia/Sydney', [2025, 3199]],
];

let compared = 0;
let mismatches = 0;
for (const [zone, years] of cases) {
  for (const year of years) {
    const from = yearStart(year);
    const to = yearStart(year + 1);
    const native = execFileSync(zoneDates, [zone, String(from), String(to), String(STEP)], { maxBuffer: 1 << 26 })
      .toString()
      .trim()
      .split('\n');
    let line = 0;
    for (let second = from; second < to; second += STEP, line += 1) {
      const wasm = `${JSON.parse(core.isoInZone((second - 1) * 1000, zone))} ${JSON.parse(core.isoInZone(second * 1000, zone))}`;
      compared += 2;
      if (wasm !== native[line]) {
        mismatches += 1;
        if (mismatches <= 10) console.error(`${zone} ${new Date(second * 1000).toISOString()}: wasm ${wasm}, native ${native[line]}`);
      }
    }
  }
}
// The instants at which the date changes, walked one after another through the same years, with
// the configured zone set to each in turn as the page sets it.
let changes = 0;
for (const [zone, years] of cases) {
  JSON.parse(core.setTimeZone(zone));
  for (const year of years) {
    const from = yearStart(year);
    const to = yearStart(year + 1);
    const native = execFileSync(zoneDates, ['--changes', zone, String(from), String(to)]).toString().trim().split('\n');
    let at = from * 1000;
    for (const expected of native) {
      at = JSON.parse(core.nextDateChange(at, ''));
      changes += 1;
      if (String(at) !== expected) {
        mismatches += 1;
        if (mismatches <= 10) console.error(`${zone} ${year}: wasm's next change ${at}, native ${expected}`);
        break;
      }
    }
  }
}
console.log(`${compared} instants put on civil dates, ${changes} changes of date walked, ${mismatches} mismatches`);
process.exit(mismatches === 0 && compared > 0 && changes > 0 ? 0 : 1);
