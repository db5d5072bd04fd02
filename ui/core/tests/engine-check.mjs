// The WebAssembly engine must give the same Tibetan dates as the native CLI. Usage:
//   node engine-check.mjs WASM_DIR CLI_PATH
import { execFileSync } from 'node:child_process';
import { loadCore } from './load-core.mjs';

const [wasmDir, cliPath] = process.argv.slice(2);
const core = await loadCore(wasmDir);

// Every 251st day of 1900–2100 plus the days where the reckoning turns: skipped, doubled, leap
// months, Losar.
const native = execFileSync(cliPath, ['tibetan', '1900-01-01', '2100-12-31', '--json'], { maxBuffer: 1 << 30 })
  .toString().trim().split('\n');
const picked = native.filter((_, i) => i % 251 === 0);
const edges = ['2025-02-27', '2025-02-28', '2025-04-02', '2025-04-03', '2025-04-15', '2025-04-16',
  '2024-07-06', '2024-08-05', '2019-02-05', '2019-03-07', '1977-02-19', '1977-02-20'];
for (const iso of edges) picked.push(native.find((line) => line.startsWith(`{"iso":"${iso}"`)));

let mismatches = 0;
for (const line of picked) {
  const iso = JSON.parse(line).iso;
  const fromWasm = core.tibetanDate(iso);
  if (fromWasm !== line) {
    mismatches += 1;
    console.error(`${iso}: wasm ${fromWasm} native ${line}`);
  }
}
const bad = core.tibetanDate('2025-02-30');
if (!JSON.parse(bad).error) {
  console.error(`a bad date must come back as an error, got ${bad}`);
  mismatches += 1;
}
console.log(`${picked.length} days compared, ${mismatches} mismatches`);
process.exit(mismatches === 0 ? 0 : 1);
