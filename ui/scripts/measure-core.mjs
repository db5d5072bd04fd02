// The core's calls in WebAssembly beside the same calls made natively (core_calls_bench of the
// release build), printed, never asserted. Rounds take turns between the two so that both meet the
// same load of the machine; each figure is the median of the rounds.
// Run after `npm run build` and a release build: node scripts/measure-core.mjs [rounds] [--table]
// With --table, it ends with the day record's row of the weight benchmark's table.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadCore } from '../core/tests/load-core.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const native = process.env.ZM_CORE_CALLS ?? path.join(root, 'build', 'release', 'i18n', 'core_calls_bench');
const table = process.argv.includes('--table');
const rounds = Number(process.argv.slice(2).find((arg) => !arg.startsWith('--')) ?? 5);
const ZONE = 'Europe/Kyiv';
const BUDGET_MS = 300;
const TABLES_PER_ROUND = 150;

if (!existsSync(native)) {
  console.error(`measure-core: ${native} is not built (cmake --build --preset release --target core_calls_bench)`);
  process.exit(1);
}

// The days' texts are made once, before any call is timed, in both halves: making an argument is
// no part of the call, and Date's text costs about as much as the day record itself.
const DAYS_OF_2025 = Array.from({ length: 365 }, (_, i) => new Date(Date.UTC(2025, 0, 1 + i)).toISOString().slice(0, 10));
const dayOf2025 = (i) => DAYS_OF_2025[i % 365];
const instantOf = (i) => 1735689600000 + (i % 8760) * 3600000 + 1234;

// The same calls with the same arguments as core_calls_bench, through the raw bindings the page's
// wrapper calls.
const calls = (raw, round) => ({
  dayRecordOf: (i) => raw.dayRecordOf(dayOf2025(i)),
  todayRecord: () => raw.todayRecord(),
  monthDays: (i) => raw.monthDays(2025, (i % 12) + 1),
  yearDays: () => raw.yearDays(2025),
  upcomingDays: () => raw.upcomingDays(7, 240),
  isoInZone: (i) => raw.isoInZone(instantOf(i), ''),
  formatDate: (i) => raw.formatDate('en', dayOf2025(i), false, true),
  t: () => raw.t('en', 'today.label', {}, false),
  trayTitle: (i) => raw.trayTitle('en', (i % 30) + 1, []),
  eclipseTable: (i) => raw.dayRecordOf(`${1000 + round * TABLES_PER_ROUND + i}-06-15`),
});
const NAMES = Object.keys(calls({}, 0));

function timeWasm(raw, round) {
  const figures = {};
  for (const [name, call] of Object.entries(calls(raw, round))) {
    call(0);
    const fresh = name === 'eclipseTable';
    let made = 0;
    const start = performance.now();
    let elapsed = 0;
    while ((elapsed < BUDGET_MS || made < 3) && !(fresh && made >= TABLES_PER_ROUND - 1)) {
      const answer = call(made + 1);
      if (answer.startsWith('{"error"')) throw new Error(`${name}: ${answer}`);
      made += 1;
      elapsed = performance.now() - start;
    }
    figures[name] = (elapsed * 1e6) / made;
  }
  return figures;
}

function timeNative(round) {
  const out = execFileSync(native, ['--zone', ZONE, '--budget-ms', String(BUDGET_MS), '--round', String(round), ...NAMES], {
    encoding: 'utf8',
  });
  return Object.fromEntries(
    out
      .trim()
      .split('\n')
      .map((line) => line.split(' '))
      .map(([name, ns]) => [name, Number(ns)]),
  );
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const raw = await loadCore(path.join(here, '..', 'core', 'dist'));
raw.setTimeZone(ZONE);
const wasmRounds = [];
const nativeRounds = [];
for (let round = 0; round < rounds; round += 1) {
  if (round % 2 === 0) {
    nativeRounds.push(timeNative(round));
    wasmRounds.push(timeWasm(raw, round));
  } else {
    wasmRounds.push(timeWasm(raw, round));
    nativeRounds.push(timeNative(round));
  }
}

const micro = (ns) => (ns >= 1e6 ? `${(ns / 1e6).toFixed(2)} ms` : `${(ns / 1e3).toFixed(2)} µs`);
console.log(`The core's calls, WebAssembly beside native, medians of ${rounds} alternating rounds (zone ${ZONE}):`);
const results = {};
for (const name of NAMES) {
  const wasm = median(wasmRounds.map((figures) => figures[name]));
  const nat = median(nativeRounds.map((figures) => figures[name]));
  results[name] = { wasm, native: nat };
  console.log(`  ${name.padEnd(14)} ${micro(wasm).padStart(12)} ${micro(nat).padStart(12)}   × ${(wasm / nat).toFixed(2)}`);
}
if (table) {
  const { wasm, native: nat } = results.dayRecordOf;
  console.log(
    `| one day record in WebAssembly vs native | ${micro(wasm)} | ${micro(nat)} (native) | ${(wasm / nat).toFixed(2)} | ≤ 2 |`,
  );
}
