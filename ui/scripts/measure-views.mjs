// How long the main window takes to answer the user with the core warm: switching to the year
// view, a month step in the grid, a keystroke in the search. Each figure runs from the key or
// input event to the new content laid out (a forced layout), which is what must fit into a frame;
// beside it stands a reference measured in the same page: the same markup put in place as
// static HTML and laid out, the floor of drawing that much on this machine and browser. The year
// switch and the month step are timed a second way too, to the frame drawn (layout and paint); the
// year switch a third way, to all its months laid out (those below the fold follow the first frame).
// The window has the shell's size for it; the two answers to the frame drawn are timed once more
// with the welcome card dismissed, as most starts find it. Printed, never asserted.
// The page's clock stands still at one instant (the same "today" in every run, so that runs on
// different days draw the same months); --real-clock gives it the real time instead.
// Run alone, it times two builds side by side, one event of each in turn in the same browser:
//   node scripts/measure-views.mjs OLD_DIST NEW_DIST [runs] [--real-clock]
// (ZM_MEASURE_ONLY=text keeps the figures whose name holds that text, e.g. "grid").

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../e2e/browser.mjs';
import { servePage } from '../e2e/server.mjs';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Noon of an ordinary day in the window's zone: the grid opens on a month with leading blanks and
// practice days under it, the year on one with festivals in most months.
export const FIXED_NOW = '2026-03-12T12:00:00+02:00';
const realClock = process.argv.includes('--real-clock');

// Runs in the page before its scripts: Date (and so the core, which reads the time through it)
// stands still at `at`. Only Date: the timers, the frames and performance.now() keep running, as the
// figures need them true (a faked clock would round and delay them).
function fixedDate(at) {
  const Real = Date;
  const instant = new Real(at).getTime();
  function FixedDate(...args) {
    if (!new.target) return new Real(instant).toString();
    return Reflect.construct(Real, args.length > 0 ? args : [instant], new.target);
  }
  FixedDate.prototype = Real.prototype;
  FixedDate.now = () => instant;
  FixedDate.parse = Real.parse;
  FixedDate.UTC = Real.UTC;
  globalThis.Date = FixedDate;
}

// Runs in the page: one interaction, timed to its content laid out, and the static reference.
function pageProbe() {
  // Preact draws in a microtask after the state changes; a message posted to the page's own port
  // arrives after it, without a timer's clamping.
  const nextTask = () =>
    new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(0);
    });
  // What a step leaves for after its frame (the parts of the month below the window) done before
  // the next step is timed, so that no sample carries the one before it.
  const quiet = async () => {
    for (let i = 0; i < 2; i += 1) await new Promise((resolve) => requestAnimationFrame(resolve));
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  const settle = async (done) => {
    await nextTask();
    if (!done()) throw new Error('the page did not draw the change');
    return document.body.offsetHeight;
  };
  const key = (options) => window.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...options }));
  const ctrl = (digit) => key({ key: String(digit), code: `Digit${digit}`, ctrlKey: true });

  // The markup of `selector` drawn again from static HTML in its place (the page's own element
  // hidden meanwhile, and left to Preact untouched), timed the same way.
  const reference = (selector) => {
    const element = document.querySelector(selector);
    const html = element.outerHTML;
    element.style.display = 'none';
    void document.body.offsetHeight;
    const start = performance.now();
    element.insertAdjacentHTML('afterend', html);
    void document.body.offsetHeight;
    const time = performance.now() - start;
    element.nextElementSibling.remove();
    element.style.display = '';
    return time;
  };

  // The same, with the event given at the start of a frame and timed to the first task after that
  // frame: the script, style, layout and paint the frame needs to show the change, without the wait
  // for the frame. A forced layout alone can flatter: the browser may leave parts of the page to lay
  // out when it draws the frame.
  const framed = (act, done) =>
    new Promise((resolve, reject) => {
      requestAnimationFrame(() => {
        const start = performance.now();
        act();
        nextTask().then(() => (done() ? resolve(performance.now() - start) : reject(new Error('the page did not draw the change'))));
      });
    });
  const framedReference = async (selector) => {
    const element = document.querySelector(selector);
    const html = element.outerHTML;
    element.style.display = 'none';
    await framed(() => undefined, () => true);
    const time = await framed(
      () => element.insertAdjacentHTML('afterend', html),
      () => true,
    );
    element.nextElementSibling.remove();
    element.style.display = '';
    return time;
  };

  // The year draws the small months in sight in its first frame and the rest right after; the
  // static reference is always the whole year.
  const wholeYear = async () => {
    // Waited for by the clock, not by a count of tasks: on a busy machine the frame that lets the
    // rest follow may come after any number of quick tasks.
    const until = performance.now() + 2000;
    while (performance.now() < until && document.querySelectorAll('.board > .year > .mini').length < 12) await nextTask();
    if (document.querySelectorAll('.board > .year > .mini').length < 12) throw new Error('the year was not drawn whole');
    return document.body.offsetHeight;
  };

  window.__measure = {
    async yearSwitchFramed() {
      ctrl(2);
      await settle(() => document.querySelector('.board > .card .row'));
      await framed(() => undefined, () => true);
      const time = await framed(() => ctrl(5), () => document.querySelector('.board > .year'));
      await wholeYear();
      return { time, reference: await framedReference('.board > .year') };
    },
    async gridStepFramed(direction) {
      await quiet();
      const title = document.querySelector('.head .title').textContent;
      await framed(() => undefined, () => true);
      const time = await framed(
        () => key({ key: direction, code: direction }),
        () => document.querySelector('.head .title').textContent !== title,
      );
      return { time, reference: await framedReference('.board > .card') };
    },
    async yearSwitch() {
      ctrl(2);
      await settle(() => document.querySelector('.board > .card .row'));
      const start = performance.now();
      ctrl(5);
      await settle(() => document.querySelector('.board > .year'));
      const time = performance.now() - start;
      await wholeYear();
      return { time, whole: performance.now() - start, reference: reference('.board > .year') };
    },
    async gridStep(direction) {
      await quiet();
      const title = document.querySelector('.head .title').textContent;
      const start = performance.now();
      key({ key: direction, code: direction });
      await settle(() => document.querySelector('.head .title').textContent !== title);
      return { time: performance.now() - start, reference: reference('.board > .card') };
    },
    async keystroke(text) {
      const field = document.querySelector('.search input');
      const start = performance.now();
      field.value = text;
      field.dispatchEvent(new InputEvent('input', { bubbles: true, data: text.slice(-1), inputType: 'insertText' }));
      // Under two letters the list goes away.
      await settle(() => (text.trim().length >= 2) === (document.querySelector('.search .results') !== null));
      return { time: performance.now() - start, reference: text.trim().length >= 2 ? reference('.search .results') : null };
    },
    ctrl,
    settle,
  };
}

// The main window at its size as the shell opens it (940 × 780); on a first start the welcome card
// stands above the views and pushes them down, later it is gone.
async function mainWindowPage(browser, url, welcomed) {
  const context = await browser.newContext({ viewport: { width: 940, height: 780 }, timezoneId: 'Europe/Kyiv', locale: 'en-US' });
  const page = await context.newPage();
  if (!realClock) await page.addInitScript(fixedDate, FIXED_NOW);
  await page.addInitScript(pageProbe);
  if (welcomed) await page.addInitScript(() => localStorage.setItem('zm.welcomed', 'yes'));
  await page.goto(url);
  await page.locator('.board .tabs').waitFor();
  return { context, page };
}

const clockNote = () => (realClock ? 'real clock' : `clock fixed at ${FIXED_NOW}`);

export async function measureViews(browser, url, runs) {
  const { context, page } = await mainWindowPage(browser, url, false);

  // Cold: the first year view of the page (the core compiles its year functions and builds the
  // year's eclipse table), then the core is warm.
  const cold = await page.evaluate(() => window.__measure.yearSwitch());
  const repeat = async (count, run) => {
    const samples = [];
    for (let i = 0; i < count; i += 1) samples.push(await run(i));
    return samples;
  };
  await repeat(3, () => page.evaluate(() => window.__measure.yearSwitch()));
  const year = await repeat(runs, () => page.evaluate(() => window.__measure.yearSwitch()));
  const yearFramed = await repeat(runs, () => page.evaluate(() => window.__measure.yearSwitchFramed()));

  await page.evaluate(async () => {
    window.__measure.ctrl(1);
    await window.__measure.settle(() => document.querySelector('.grid'));
  });
  const step = (i) => page.evaluate((direction) => window.__measure.gridStep(direction), i % 2 ? 'ArrowLeft' : 'ArrowRight');
  await repeat(4, step);
  const grid = await repeat(runs * 2, step);
  const gridFramed = await repeat(runs * 2, (i) =>
    page.evaluate((direction) => window.__measure.gridStepFramed(direction), i % 2 ? 'ArrowLeft' : 'ArrowRight'),
  );

  // Three words typed letter by letter.
  const queries = ['losar', 'dakini', 'guru'].flatMap((word) => [...word].map((_, i) => word.slice(0, i + 1)));
  const type = (i) => page.evaluate((text) => window.__measure.keystroke(text), queries[i % queries.length]);
  await repeat(queries.length, type);
  const search = await repeat(runs * 2, type);
  await context.close();

  // The same two answers to the frame drawn once the welcome card has been dismissed: more of the
  // views is in sight.
  const later = await mainWindowPage(browser, url, true);
  await repeat(4, () => later.page.evaluate(() => window.__measure.yearSwitchFramed()));
  const yearWelcomed = await repeat(runs, () => later.page.evaluate(() => window.__measure.yearSwitchFramed()));
  await later.page.evaluate(async () => {
    window.__measure.ctrl(1);
    await window.__measure.settle(() => document.querySelector('.grid'));
  });
  const stepFramed = (i) => later.page.evaluate((direction) => window.__measure.gridStepFramed(direction), i % 2 ? 'ArrowLeft' : 'ArrowRight');
  await repeat(4, stepFramed);
  const gridWelcomed = await repeat(runs * 2, stepFramed);
  await later.context.close();

  const line = (name, samples, aim) => {
    const time = median(samples.map((sample) => sample.time));
    const worst = Math.max(...samples.map((sample) => sample.time));
    const reference = median(samples.flatMap((sample) => (sample.reference === null ? [] : [sample.reference])));
    return (
      `  ${name.padEnd(28)} median ${time.toFixed(2)} ms (worst ${worst.toFixed(2)}, aim: ${aim} ms); ` +
      `the same markup drawn static: ${reference.toFixed(2)} ms, ratio ${(time / reference).toFixed(1)}`
    );
  };
  console.log(`main window, core warm, medians of ${runs}+ events (event to new content laid out), ${clockNote()}:`);
  console.log(`  core warm-up: the first year view took ${cold.time.toFixed(1)} ms`);
  console.log(line('switch to the year view', year, 16));
  console.log(line('  to the frame drawn', yearFramed, 16));
  console.log(line('  all twelve months laid out', year.map((sample) => ({ ...sample, time: sample.whole })), 16));
  console.log(line('month step in the grid', grid, 8));
  console.log(line('  to the frame drawn', gridFramed, 8));
  console.log(line('keystroke in the search', search, 8));
  console.log('with the welcome card dismissed, to the frame drawn:');
  console.log(line('switch to the year view', yearWelcomed, 16));
  console.log(line('month step in the grid', gridWelcomed, 8));
}

// Two builds of the page, each in its own window of one browser, timed in turn event by event so
// that both meet the same load of the machine: the year switch and the month step to the frame
// drawn, with and without the welcome card.
export async function compareViews(browser, builds, runs) {
  const urls = builds.map((build) => build.url);
  const tasks = [
    ['switch to the year view, to the frame drawn', 'year', 'yearSwitchFramed', 1],
    ['month step in the grid, to the frame drawn', 'grid', 'gridStepFramed', 2],
    ['switch to the year view, laid out', 'year', 'yearSwitch', 1],
    ['month step in the grid, laid out', 'grid', 'gridStep', 2],
  ].filter(([name]) => !process.env.ZM_MEASURE_ONLY || name.includes(process.env.ZM_MEASURE_ONLY));
  for (const welcomed of [false, true]) {
    const pages = [];
    for (const url of urls) pages.push(await mainWindowPage(browser, url, welcomed));
    for (const [name, view, probe, perRun] of tasks) {
      const digit = view === 'year' ? 2 : 1;
      for (const { page } of pages) {
        await page.evaluate(async (digit) => {
          window.__measure.ctrl(digit);
          await window.__measure.settle(() => document.querySelector(digit === 1 ? '.grid' : '.board > .card .row'));
        }, digit);
      }
      const samples = pages.map(() => []);
      const one = (page, i) => page.evaluate(([probe, direction]) => window.__measure[probe](direction), [probe, i % 2 ? 'ArrowLeft' : 'ArrowRight']);
      for (let i = 0; i < 4; i += 1) for (const { page } of pages) await one(page, i);
      for (let i = 0; i < runs * perRun; i += 1) {
        // Which build goes first changes every round.
        const order = i % 2 ? [...pages.keys()].reverse() : [...pages.keys()];
        for (const index of order) samples[index].push(await one(pages[index].page, i));
      }
      console.log(`${name}${welcomed ? ', welcome card dismissed' : ''} (${clockNote()}):`);
      samples.forEach((list, index) => {
        const time = median(list.map((sample) => sample.time));
        const reference = median(list.map((sample) => sample.reference));
        console.log(`  ${builds[index].name.padEnd(28)} median ${time.toFixed(2)} ms; static ${reference.toFixed(2)} ms; ratio ${(time / reference).toFixed(2)}`);
      });
    }
    for (const { context } of pages) await context.close();
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [oldDist, newDist, count] = process.argv.slice(2).filter((arg) => !arg.startsWith('--'));
  const servers = [await servePage(oldDist), await servePage(newDist)];
  const browser = await launchChromium();
  try {
    const builds = servers.map((server, index) => ({ url: server.url, name: [oldDist, newDist][index] }));
    await compareViews(browser, builds, Number(count ?? 15));
  } finally {
    await browser.close();
    for (const server of servers) await server.close();
  }
}
