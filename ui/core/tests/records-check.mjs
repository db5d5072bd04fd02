// The WebAssembly core must write the same day records, byte for byte, as `zenmora-cal days --json`
// for every day of 2024–2026, in zones on both sides of Greenwich, and of the years at either end of
// the eclipse catalogue it carries (2000–2100), where its tables take some lunations from the
// catalogue and search the others. Usage:
//   node records-check.mjs WASM_DIR CLI_PATH
import { execFileSync } from 'node:child_process';
import { loadCore } from './load-core.mjs';

const [wasmDir, cliPath] = process.argv.slice(2);
const core = await loadCore(wasmDir);
const today = '2025-06-15';

let compared = 0;
let mismatches = 0;
for (const zone of ['UTC', 'Europe/Kyiv', 'Pacific/Kiritimati']) {
  const native = execFileSync(cliPath, ['days', '2024-01-01', '2026-12-31', '--zone', zone, '--today', today, '--json'],
    { maxBuffer: 1 << 28 }).toString().trim().split('\n');
  JSON.parse(core.setTimeZone(zone));
  for (const line of native) {
    const iso = line.slice(8, 18);
    const fromWasm = core.dayRecordWithToday(iso, today);
    compared += 1;
    if (fromWasm !== line) {
      mismatches += 1;
      if (mismatches <= 10) console.error(`${zone} ${iso}:\n  wasm   ${fromWasm}\n  native ${line}`);
    }
  }
}
// The first and last weeks of the range: dates of four year digits (0807-01-01), and the last
// week cut at 3199-12-31, in the same bytes; and the catalogue's first and last years with the
// years beside them.
JSON.parse(core.setTimeZone('UTC'));
const ends = [['0807-01-01', '0807-01-07'], ['3199-12-25', '3199-12-31'], ['1999-01-01', '2001-12-31'], ['2099-01-01', '2101-12-31']];
for (const [from, to] of ends) {
  const native = execFileSync(cliPath, ['days', from, to, '--zone', 'UTC', '--today', today, '--json'],
    { maxBuffer: 1 << 28 }).toString().trim().split('\n');
  for (const line of native) {
    const iso = line.slice(8, 18);
    const fromWasm = core.dayRecordWithToday(iso, today);
    compared += 1;
    if (fromWasm !== line) {
      mismatches += 1;
      console.error(`UTC ${iso}:\n  wasm   ${fromWasm}\n  native ${line}`);
    }
  }
}
const lastWeek = execFileSync(cliPath, ['week', '3199-12-28', '--zone', 'UTC', '--json']).toString().trim().split('\n');
const lastWeekWasm = core.weekDays('3199-12-28');
if (lastWeekWasm !== `[${lastWeek.join(',')}]` || lastWeek.length !== 5) {
  mismatches += 1;
  console.error(`the week of 3199-12-28:\n  wasm   ${lastWeekWasm}\n  native [${lastWeek.join(',')}]`);
}

console.log(`${compared} day records compared, ${mismatches} mismatches`);
process.exit(mismatches === 0 && compared === 3 * 1096 + 14 + 1096 + 1095 ? 0 : 1);
