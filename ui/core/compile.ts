// The core's compilation alone, without the module's glue code: the page's first script starts it
// before anything else of the page is fetched, so it must stay small.

// The core's WebAssembly, next to its module script; the build gives both their hashed names.
const WASM_URL = new URL('./dist/zenmora-core.wasm', import.meta.url).href;

let compiling: Promise<WebAssembly.Module> | undefined;

// Fetches and compiles the core's WebAssembly, once. Compiling from the stream lets the engine
// compile on its own threads while the page goes on; a server that does not say application/wasm
// gets the bytes compiled whole instead.
export function compileCore(): Promise<WebAssembly.Module> {
  const fromBytes = () =>
    fetch(WASM_URL, { credentials: 'same-origin' })
      .then((response) => {
        if (!response.ok) throw new Error(`the core could not be fetched: ${response.status}`);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
  compiling ??=
    typeof WebAssembly.compileStreaming === 'function'
      ? WebAssembly.compileStreaming(fetch(WASM_URL, { credentials: 'same-origin' })).catch(fromBytes)
      : fromBytes();
  return compiling;
}
