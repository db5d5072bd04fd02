// The built page's two views frozen as static pages: the same markup and style sheet as the page
// draws in Chromium, with no script. They are the yardsticks of the weight benchmark: what a page
// of the same text costs to show when nothing has to be computed.
// Run after `npm run build`: node scripts/static-page.mjs OUT_DIR
// writes OUT_DIR/main.html, OUT_DIR/panel.html and the style sheet they link.
import { copyFileSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { fakeShell, launchChromium } from '../e2e/browser.mjs';
import { servePage } from '../e2e/server.mjs';

export const DIST = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'dist');

// What each view shows once it is drawn.
export const DRAWN = { main: 'section.today', panel: '.panel .card .row' };

// The page as drawn, without its scripts and preloads: the markup, the style sheet and the
// attributes the start put on the document.
async function freeze(browser, url, label) {
  const context = await browser.newContext({
    viewport: label === 'panel' ? { width: 380, height: 620 } : { width: 940, height: 780 },
    timezoneId: process.env.TZ || 'Europe/Kyiv',
    locale: 'en-US',
  });
  const page = await context.newPage();
  if (label === 'panel') await page.addInitScript(fakeShell, { label });
  await page.goto(url);
  await page.locator(DRAWN[label]).first().waitFor();
  const html = await page.evaluate(() => {
    const copy = document.documentElement.cloneNode(true);
    for (const element of copy.querySelectorAll('script, link[rel="preload"], link[rel="modulepreload"]')) element.remove();
    // Read from a file too, where a cross-origin request would be refused.
    for (const element of copy.querySelectorAll('link[rel="stylesheet"]')) element.removeAttribute('crossorigin');
    return `<!doctype html>\n${copy.outerHTML}\n`;
  });
  await context.close();
  return html;
}

// The frozen markup of `label` held back until a script has done the two things every page with
// computed content here must do first: set up the browser's first Intl formatter (its zone) and
// compile the core's WebAssembly. No framework, no instantiation, no call of the core: what a page
// of the same text costs at the least when its content comes from the core, to read the page's
// first drawing against beside the static copy.
function writeFloorPage(outDir, label, html) {
  const root = /<div id="root"([^>]*)>([\s\S]*)<\/div>(\s*<\/body>)/.exec(html);
  if (!root) throw new Error(`the frozen ${label} page has no #root at the end of its body`);
  const held = `<div id="root"${root[1]}></div><template id="held">${root[2]}</template>` +
    `<script type="module" src="floor.js"></script>${root[3]}`;
  writeFileSync(path.join(outDir, `${label}-floor.html`), html.replace(root[0], held));
}

function writeFloorScript(outDir, dist) {
  const wasm = readdirSync(path.join(dist, 'assets')).find((name) => name.endsWith('.wasm'));
  if (!wasm) throw new Error('the built page has no core');
  copyFileSync(path.join(dist, 'assets', wasm), path.join(outDir, 'assets', wasm));
  writeFileSync(
    path.join(outDir, 'floor.js'),
    `const core = WebAssembly.compileStreaming(fetch('assets/${wasm}'));\n` +
      `Intl.DateTimeFormat('en-US').resolvedOptions().timeZone;\n` +
      `await core;\n` +
      `document.getElementById('root').innerHTML = document.getElementById('held').innerHTML;\n`,
  );
}

// Also writes OUT_DIR/<label>-floor.html for each view (see writeFloorPage) when `floors` is set.
export async function writeStaticPages(outDir, dist = DIST, { floors = false } = {}) {
  mkdirSync(path.join(outDir, 'assets'), { recursive: true });
  for (const name of readdirSync(path.join(dist, 'assets'))) {
    if (name.endsWith('.css')) copyFileSync(path.join(dist, 'assets', name), path.join(outDir, 'assets', name));
  }
  const server = await servePage(dist);
  const browser = await launchChromium();
  try {
    for (const label of ['main', 'panel']) {
      const html = await freeze(browser, server.url, label);
      writeFileSync(path.join(outDir, `${label}.html`), html);
      if (floors) writeFloorPage(outDir, label, html);
    }
    if (floors) writeFloorScript(outDir, dist);
  } finally {
    await browser.close();
    await server.close();
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const outDir = process.argv[2];
  if (!outDir) {
    console.error('usage: node scripts/static-page.mjs OUT_DIR');
    process.exit(2);
  }
  await writeStaticPages(path.resolve(outDir));
}
