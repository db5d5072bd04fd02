// Loads the Emscripten ES module under node: it expects CommonJS globals and a wasm URL it can
// fetch, neither of which node's ES modules give, so hand it both.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

export async function loadCore(wasmDir) {
  const dir = path.resolve(wasmDir);
  globalThis.__dirname ??= dir;
  globalThis.require ??= createRequire(pathToFileURL(path.join(dir, 'x.js')));
  const { default: createZenmoraCore } = await import(pathToFileURL(path.join(dir, 'zenmora-core.mjs')).href);
  return createZenmoraCore({ wasmBinary: readFileSync(path.join(dir, 'zenmora-core.wasm')) });
}
