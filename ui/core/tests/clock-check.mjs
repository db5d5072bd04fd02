// The WebAssembly core reads today from the browser's clock, in every year the calendar covers:
// the C library's 32-bit seconds would wrap in January 2038. Usage: node clock-check.mjs WASM_DIR
import { loadCore } from './load-core.mjs';

const [wasmDir] = process.argv.slice(2);
const core = await loadCore(wasmDir);
JSON.parse(core.setTimeZone('UTC'));

const cases = [
  ['2025-03-14T10:00:00Z', '2025-03-14'],
  ['2038-01-19T03:14:08Z', '2038-01-19'],
  ['2106-02-07T06:28:16Z', '2106-02-07'],
  ['3199-12-31T23:59:59.999Z', '3199-12-31'],
  ['1901-12-13T20:45:51Z', '1901-12-13'],
];
let failures = 0;
const realNow = Date.now;
for (const [instant, expected] of cases) {
  Date.now = () => Date.parse(instant);
  const today = JSON.parse(core.todayIso());
  if (today !== expected) {
    failures += 1;
    console.error(`at ${instant} the core says today is ${today}, not ${expected}`);
  }
}
Date.now = realNow;
console.log(`${cases.length} instants, ${failures} wrong days`);
process.exit(failures === 0 ? 0 : 1);
