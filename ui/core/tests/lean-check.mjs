// The per-day calls on the core's plain exports answer as the embind calls do: a text that is no
// supported date gets the same error as yearAttributesOf (which reads its date the same way),
// under any text a caller may pass, and a long argument leaves nothing behind for the next call.
// Usage: node lean-check.mjs WASM_DIR
import { loadCore } from './load-core.mjs';

const [wasmDir] = process.argv.slice(2);
const core = await loadCore(wasmDir);
JSON.parse(core.setTimeZone('UTC'));

const errorOf = (text) => {
  const value = JSON.parse(text);
  return value !== null && typeof value === 'object' && Object.keys(value).join() === 'error' ? value.error : null;
};

let failures = 0;
const fail = (message) => {
  failures += 1;
  console.error(message);
};

const hostile = [
  '',
  '2025-13-01',
  '2025-02-29',
  '2025-1-01',
  ' 2025-01-01',
  '2025-01-01\u0000',
  '0806-12-31',
  '3200-01-01',
  '-001-01-01',
  '२०२५-०१-०१',
  'день',
  '\ud800',
  '2025-01-01\udc00x',
  "'; DROP TABLE days; --",
  '9'.repeat(5000),
  'x'.repeat(70000),
];
for (const text of hostile) {
  const expected = errorOf(core.yearAttributesOf(text));
  const label = JSON.stringify(text.slice(0, 24));
  if (expected === null) {
    fail(`yearAttributesOf(${label}) gave no error`);
    continue;
  }
  for (const [name, answer] of [
    ['dayRecordOf', () => core.dayRecordOf(text)],
    ['dayRecordWithToday', () => core.dayRecordWithToday(text, '2025-06-15')],
  ]) {
    const error = errorOf(answer());
    if (error !== expected) fail(`${name}(${label}): ${error} instead of ${expected}`);
  }
}

// Each good day after a long or hostile text, and after the memory has grown, reads as itself.
const days = ['0807-01-01', '2025-06-15', '3199-12-31'];
for (const [before, day] of days.flatMap((day) => hostile.map((text) => [text, day]))) {
  core.dayRecordOf(before);
  const record = JSON.parse(core.dayRecordWithToday(day, day));
  if (record.iso !== day || record.isToday !== true) fail(`${day} after ${JSON.stringify(before.slice(0, 24))}: ${JSON.stringify(record)}`);
}
JSON.parse(core.yearDays(2025));
if (JSON.parse(core.dayRecordOf('2025-06-15')).iso !== '2025-06-15') fail('a day record after a year of them');

// Answers of one length follow each other, and the answer moves when a longer one needs more room
// and when the memory grows: each record still reads as its day's record in the month's list.
const memory = () => core.HEAPU8.buffer;
const grownFrom = memory();
for (let month = 1; month <= 12; month += 1) {
  const records = JSON.parse(core.monthDays(2025, month));
  // A long text through embind grows the memory and leaves the answer where it was.
  if (month === 4) JSON.parse(core.isKnownZone('x'.repeat(64 << 20)));
  records.forEach((expected, i) => {
    if (i === 10) errorOf(core.dayRecordOf('9'.repeat(month * 300)));
    const answer = core.dayRecordOf(expected.iso);
    if (answer !== JSON.stringify(expected)) fail(`${expected.iso}: ${JSON.stringify(answer.slice(0, 60))}`);
  });
}
if (memory() === grownFrom) fail('the memory did not grow');

// Arguments that are no texts, or too few, are refused as embind refuses them.
for (const [name, call] of [
  ['dayRecordOf()', () => core.dayRecordOf()],
  ['dayRecordOf(20250615)', () => core.dayRecordOf(20250615)],
  ['dayRecordOf(null)', () => core.dayRecordOf(null)],
  ['dayRecordWithToday(day)', () => core.dayRecordWithToday('2025-06-15')],
  ['dayRecordWithToday(day, undefined)', () => core.dayRecordWithToday('2025-06-15', undefined)],
]) {
  try {
    call();
    fail(`${name} was not refused`);
  } catch (error) {
    if (!(error instanceof core.BindingError)) fail(`${name}: ${error}`);
  }
}

// Today is the clock's reading at each call.
const realNow = Date.now;
for (const [instant, today] of [
  ['2025-03-14T23:59:59.999Z', '2025-03-14'],
  ['2025-03-15T00:00:00Z', '2025-03-15'],
  ['3199-12-31T12:00:00Z', '3199-12-31'],
]) {
  Date.now = () => Date.parse(instant);
  const record = JSON.parse(core.dayRecordOf(today));
  if (record.isToday !== true) fail(`at ${instant} ${today} is not today`);
}
Date.now = realNow;

console.log(`${hostile.length} hostile texts, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
