// Figures of the built page, printed, never asserted: its size (JavaScript and wasm, gzipped),
// the cold start in headless Chromium (navigation to the first drawing with the day's records on
// screen) beside the same markup and style sheet served static, and beside that markup held back
// until the two steps a page whose content comes from the core cannot skip (the first Intl
// formatter, the core's compilation), and the time the page takes to draw its view once the core
// is loaded.
// Run after `npm run build`: node scripts/measure.mjs [runs]
// With --table, it ends with the first-drawing rows of the weight benchmark's table.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { fakeShell, launchChromium } from '../e2e/browser.mjs';
import { servePage } from '../e2e/server.mjs';
import { measureViews } from './measure-views.mjs';
import { DRAWN, writeStaticPages } from './static-page.mjs';

const dist = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'dist');
const table = process.argv.includes('--table');
const runs = Number(process.argv.filter((arg) => !arg.startsWith('--'))[2] ?? 15);

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? files(full) : [full];
  });
}

function sizes() {
  const rows = files(dist).map((file) => {
    const body = readFileSync(file);
    return { file: path.relative(dist, file), raw: body.length, gzip: gzipSync(body, { level: 9 }).length };
  });
  const code = rows.filter((row) => /\.(m?js|wasm)$/.test(row.file));
  const sum = (list, key) => list.reduce((total, row) => total + row[key], 0);
  return { rows, code: { raw: sum(code, 'raw'), gzip: sum(code, 'gzip') }, all: { raw: sum(rows, 'raw'), gzip: sum(rows, 'gzip') } };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Waits for the load through the browser's own protocol, asking only for the paint entry and the
// view's element: Playwright's own waiting (locators, waitForFunction) first sets up its injected
// script in the page, about ten milliseconds of script on the page's thread during the very load
// being measured, and the moment it lands differs between a computed page and a static one.
async function loadAndRead(page, url, selector, read) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Page.enable');
  const loaded = new Promise((resolve) => cdp.once('Page.loadEventFired', resolve));
  await cdp.send('Page.navigate', { url });
  await loaded;
  const expression =
    `(() => { const paint = performance.getEntriesByName('first-contentful-paint')[0]; ` +
    `if (!paint || !document.querySelector(${JSON.stringify(selector)})) return null; ` +
    `const mark = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null; return (${read})(paint, mark); })()`;
  for (let waited = 0; waited < 20000; waited += 25) {
    await new Promise((resolve) => setTimeout(resolve, 25));
    const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', { expression, returnByValue: true });
    if (exceptionDetails) throw new Error(`reading the load's figures failed: ${exceptionDetails.text}`);
    if (result.value !== null && result.value !== undefined) return result.value;
  }
  throw new Error(`${url} did not draw within 20 s`);
}

// The same cold load of a page holding one line of static text: what this machine and browser
// take before any script of ours runs, to read the figures against.
async function blankLoad(browser, url, viewport = undefined) {
  const context = await browser.newContext(viewport ? { viewport } : {});
  const page = await context.newPage();
  const paint = await loadAndRead(page, url, 'body', '(paint) => paint.startTime');
  await context.close();
  return paint;
}

// One cold load in a fresh context (empty cache). The first contentful paint is the first
// drawing with records on screen: #root is empty until the view is drawn.
async function coldLoad(browser, url, label) {
  const context = await browser.newContext({ viewport: { width: 380, height: 620 }, timezoneId: 'Europe/Kyiv', locale: 'en-US' });
  const page = await context.newPage();
  if (label === 'panel') await page.addInitScript(fakeShell, { label });
  const figures = await loadAndRead(
    page,
    url,
    DRAWN[label],
    `(paint, mark) => mark('zm-drawn') === null ? null :
      ({ firstDrawing: paint.startTime, coreReady: mark('zm-core-ready'), draw: mark('zm-drawn') - mark('zm-core-ready') })`,
  );
  await context.close();
  return figures;
}

const { rows, code, all } = sizes();
console.log('Built page (dist/):');
for (const row of rows) console.log(`  ${row.file.padEnd(40)} ${String(row.raw).padStart(8)} B  ${String(row.gzip).padStart(8)} B gzipped`);
console.log(`  JavaScript + wasm: ${(code.raw / 1024).toFixed(1)} KB, ${(code.gzip / 1024).toFixed(1)} KB gzipped (aim: under 300 KB)`);
console.log(`  everything:        ${(all.raw / 1024).toFixed(1)} KB, ${(all.gzip / 1024).toFixed(1)} KB gzipped`);

const server = await servePage(dist);
const blankDir = mkdtempSync(path.join(tmpdir(), 'zm-blank-'));
writeFileSync(path.join(blankDir, 'index.html'), '<!doctype html><title>blank</title><p>Zenmora</p>');
await writeStaticPages(blankDir, dist, { floors: true });
const blank = await servePage(blankDir);
const browser = await launchChromium();
try {
  await blankLoad(browser, blank.url);
  const blanks = [];
  for (let i = 0; i < runs; i += 1) blanks.push(await blankLoad(browser, blank.url));
  console.log(`blank page, median of ${runs} cold loads: first drawing ${median(blanks).toFixed(1)} ms (this machine's floor)`);
  const rows = {};
  for (const label of ['main', 'panel']) {
    const viewport = { width: 380, height: 620 };
    const still = `${blank.url}${label}.html`;
    await coldLoad(browser, server.url, label); // warms the browser process, not the page's cache
    await blankLoad(browser, still, viewport);
    // The page and its static copy take turns, so both meet the same load of the machine.
    const floor = `${blank.url}${label}-floor.html`;
    await blankLoad(browser, floor, viewport);
    const samples = [];
    const statics = [];
    const floors = [];
    for (let i = 0; i < runs; i += 1) {
      samples.push(await coldLoad(browser, server.url, label));
      statics.push(await blankLoad(browser, still, viewport));
      floors.push(await blankLoad(browser, floor, viewport));
    }
    const pick = (key) => median(samples.map((sample) => sample[key]));
    const worst = Math.max(...samples.map((sample) => sample.firstDrawing)).toFixed(1);
    rows[label] = { page: pick('firstDrawing'), still: median(statics), floor: median(floors) };
    console.log(
      `${label.padEnd(5)} window, median of ${runs} cold loads: first drawing ${pick('firstDrawing').toFixed(1)} ms ` +
        `(worst ${worst}; the same markup static: ${rows[label].still.toFixed(1)} ms, ` +
        `held back until the first Intl formatter and the core's compilation: ${rows[label].floor.toFixed(1)} ms), ` +
        `core ready ${pick('coreReady').toFixed(1)} ms, drawing the view ${pick('draw').toFixed(1)} ms`,
    );
  }
  if (table) {
    const both = (key) => `${rows.main[key].toFixed(0)} / ${rows.panel[key].toFixed(0)} ms`;
    const ratio = (label) => (rows[label].page / rows[label].still).toFixed(2);
    console.log(
      `| page first paint, headless Chromium (main / panel) | ${both('page')} | ${both('still')} (same markup + CSS, static) | ` +
        `${ratio('main')} / ${ratio('panel')} | ≤ 1.3 |`,
    );
    const floorRatio = (label) => (rows[label].floor / rows[label].still).toFixed(2);
    console.log(
      `| (the least a computed page costs) the same markup held back until the first Intl formatter and the core's ` +
        `compilation | ${both('floor')} | ${both('still')} (static) | ${floorRatio('main')} / ${floorRatio('panel')} | |`,
    );
  }
  if (!table) await measureViews(browser, server.url, runs);
} finally {
  await browser.close();
  await server.close();
  await blank.close();
  rmSync(blankDir, { recursive: true, force: true });
}
