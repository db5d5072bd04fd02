import { defineConfig, type Plugin } from 'vitest/config';

// The core's wasm is fetched by the core's own script once that has run; a preload in the page's
// head starts the download together with the scripts instead.
function preloadCore(): Plugin {
  return {
    name: 'zenmora-preload-core',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        const wasm = Object.values(context.bundle ?? {}).find((file) => file.fileName.endsWith('.wasm'));
        if (!wasm) return [];
        return [
          {
            tag: 'link',
            attrs: { rel: 'preload', href: `./${wasm.fileName}`, as: 'fetch', type: 'application/wasm', crossorigin: '' },
            injectTo: 'head',
          },
        ];
      },
    },
  };
}

// The built page is embedded in the shell and served under zenmora://app/, so every asset path is
// relative and nothing is inlined into index.html (the content security policy refuses inline
// scripts).
export default defineConfig({
  base: './',
  plugins: [preloadCore()],
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    reportCompressedSize: false,
  },
  test: {
    environment: 'happy-dom',
    include: ['tests/**/*.test.{ts,tsx}'],
    restoreMocks: true,
  },
});
