import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// V8 compiles a function of a script when it is first called, on the page's thread, in the middle
// of the first drawing. This comment at the top of each script asks it to compile the whole script
// as it arrives, on its own threads, while the page's thread is still busy with what comes before
// the drawing (the first Intl set-up, the core's start). Engines without the hint read a comment.
function compileOnArrival(): Plugin {
  return {
    name: 'zenmora-compile-on-arrival',
    // Once the scripts are whole: the minifier drops comments, and the first line of the start
    // script is written last.
    generateBundle: {
      order: 'post',
      handler(_options, bundle) {
        for (const file of Object.values(bundle)) {
          if (file.type === 'chunk') file.code = `//# allFunctionsCalledOnLoad\n${file.code}`;
        }
      },
    },
  };
}

// The built page is embedded in the shell and served under zenmora://app/, so every asset path is
// relative and nothing is inlined into index.html (the content security policy refuses inline
// scripts).
export default defineConfig({
  base: './',
  plugins: [compileOnArrival()],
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
