// The Emscripten module factory built into ./dist by scripts/build-core.sh.
declare module '*/zenmora-core.mjs' {
  const createZenmoraCore: (options?: Record<string, unknown>) => Promise<Record<string, (...args: never[]) => string>>;
  export default createZenmoraCore;
}
