// The built page end to end in Debian's Chromium: in a plain browser, and inside a fake shell as
// the tray panel. Days and their facts are fixed by the clock and the zone, so every expected
// value below is a known fact of the calendar (Losar 2152 fell on 28 February 2025).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { fakeShell, builtPageInChromium } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.join(here, 'out');

// The English catalog, to tell which texts the page should draw.
const en = JSON.parse(readFileSync(path.join(here, '..', '..', 'i18n', 'catalogs', 'en.json'), 'utf8'));
const titles = (...keys) => keys.map((key) => en[`observance.${key}.title`]);

const shared = builtPageInChromium(out);

// A page at a fixed instant in a zone; `problems` collects console warnings, errors and requests
// that leave the page's own files.
async function open({ at, zone = 'Europe/Kyiv', label, languages = 'en-US', colorScheme = 'light' }) {
  const context = await shared.browser.newContext({
    timezoneId: zone,
    locale: languages,
    colorScheme,
    viewport: { width: 380, height: 620 },
    deviceScaleFactor: 2,
  });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'warning' || message.type() === 'error') problems.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    if (!request.url().startsWith(shared.server.url)) problems.push(`request: ${request.url()}`);
  });
  if (label) await page.addInitScript(fakeShell, { label });
  await page.clock.setFixedTime(new Date(at));
  await page.goto(shared.server.url);
  return { page, context, problems };
}

// Waits for the first drawing; when it never comes, says what the page reported instead.
async function drawn(page, selector, problems) {
  try {
    await page.locator(selector).first().waitFor({ timeout: 15_000 });
  } catch {
    throw new Error(`${selector} was never drawn; the page reported: ${problems.join(' | ') || 'nothing'}`);
  }
}

const calls = (page) => page.evaluate(() => window.__zm.calls);
const commands = async (page) => (await calls(page)).filter((call) => call.kind === 'invoke');

describe('in a plain browser', () => {
  it('draws the main window\'s today card with today\'s Tibetan date and sends nothing', async () => {
    // Noon UTC on 27 February is already 28 February on Kiritimati (UTC+14): the page must take
    // the system's zone for "today".
    const { page, context, problems } = await open({ at: '2025-02-27T12:00:00Z', zone: 'Pacific/Kiritimati' });
    await drawn(page, 'section.today', problems);
    const card = page.locator('section.today');
    assert.equal(await card.getAttribute('data-iso'), '2025-02-28');
    assert.match(await card.locator('.date').innerText(), /28 February 2025/);
    assert.equal(await card.locator('.lunar em').innerText(), '1 ༡');
    assert.match(await card.locator('.lunar').innerText(), /lunar day/);
    assert.match(await card.locator('.year').innerText(), /2152/);
    assert.deepEqual(await card.locator('.obs').allInnerTexts(), titles('new-moon', 'losar'));
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    assert.equal(await page.evaluate(() => 'zenmoraShell' in window), false);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('the panel inside the shell', () => {
  it('shows today, its observances and the next six practice days counted down', async () => {
    const { page, context, problems } = await open({ at: '2025-02-28T10:00:00+02:00', label: 'panel' });
    await drawn(page, '.panel .card .row', problems);

    assert.match(await page.locator('.panel-head .heading').innerText(), /28 February 2025/);
    assert.equal(await page.locator('.panel-head .lunar').innerText(), '1 ༡');
    assert.deepEqual(await page.locator('.panel-obs .title').allInnerTexts(), titles('new-moon', 'losar'));
    const rows = page.locator('.panel .card .row');
    assert.deepEqual(
      await rows.evaluateAll((all) => all.map((row) => [row.dataset.iso, row.querySelector('.away').textContent])),
      [
        ['2025-03-07', 'in 7 days'],
        ['2025-03-09', 'in 9 days'],
        ['2025-03-14', 'in 14 days'],
        ['2025-03-24', 'in 24 days'],
        ['2025-03-28', 'in 28 days'],
        ['2025-03-29', 'in 29 days'],
      ],
    );
    assert.equal(await page.locator('.panel .away.soon').count(), 0);
    assert.deepEqual(
      (await commands(page)).filter((call) => call.command === 'set_tray_title').map((call) => call.args),
      [{ title: '1 · Losar', tooltip: 'Friday, 28 February 2025' }],
    );

    await page.screenshot({ path: path.join(out, 'panel-light.png'), omitBackground: true });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('Escape hides the panel; a row broadcasts its day before opening the main window', async () => {
    const { page, context, problems } = await open({ at: '2025-02-28T10:00:00+02:00', label: 'panel' });
    await drawn(page, '.panel .card .row', problems);
    await page.keyboard.press('Escape');
    await page.locator('.panel .card .row[data-iso="2025-03-14"]').click();
    await page.locator('.foot .open').click();
    // The title keeper and the update holder's silent check at start run on their own clocks.
    const actions = (await calls(page)).filter(
      (call) =>
        call.kind === 'emit' ||
        (call.kind === 'invoke' && call.command !== 'set_tray_title' && !call.command.startsWith('updater|')),
    );
    assert.deepEqual(actions, [
      { kind: 'invoke', command: 'hide_panel', args: {} },
      { kind: 'emit', event: 'open-day', payload: '2025-03-14' },
      { kind: 'invoke', command: 'open_main_window', args: {} },
      { kind: 'invoke', command: 'open_main_window', args: {} },
    ]);
    await context.close();
  });

  it('switches language on "locale-changed" and sends the title in it', async () => {
    const { page, context, problems } = await open({ at: '2025-02-28T10:00:00+02:00', label: 'panel' });
    await drawn(page, '.panel .card .row', problems);
    await page.evaluate(() => window.__zm.deliver('locale-changed', 'uk'));
    await page.waitForFunction(() => document.documentElement.lang === 'uk');
    assert.match(await page.locator('.panel-head .heading').innerText(), /28 лютого 2025/);
    assert.equal(await page.locator('.foot .quiet').innerText(), 'Вийти');
    assert.equal(await page.evaluate(() => localStorage.getItem('zm.locale')), 'uk');
    const titles = (await commands(page)).filter((call) => call.command === 'set_tray_title').map((call) => call.args.title);
    assert.equal(titles.length, 2);
    assert.equal(titles[0], '1 · Losar');
    assert.match(titles[1], /^1 · \S/);
    assert.notEqual(titles[1], titles[0]);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('marks the days two or fewer away as soon', async () => {
    const { page, context, problems } = await open({ at: '2025-03-13T10:00:00+02:00', label: 'panel' });
    await drawn(page, '.panel .card .row', problems);
    assert.equal(await page.locator('.panel-obs').count(), 0);
    const rows = await page
      .locator('.panel .card .row')
      .evaluateAll((all) => all.slice(0, 2).map((row) => [row.dataset.iso, row.querySelector('.away').className, row.querySelector('.away').textContent]));
    assert.deepEqual(rows, [
      ['2025-03-14', 'away soon', 'tomorrow'],
      ['2025-03-24', 'away', 'in 11 days'],
    ]);
    await context.close();
  });

  it('looks right in the dark', async () => {
    const { page, context, problems } = await open({ at: '2025-03-14T10:00:00+02:00', label: 'panel', colorScheme: 'dark' });
    await drawn(page, '.panel .card .row', problems);
    assert.equal(
      await page.evaluate(() => getComputedStyle(document.body).getPropertyValue('--bg').trim()),
      '#191315',
    );
    await page.screenshot({ path: path.join(out, 'panel-dark.png'), omitBackground: true });
    await context.close();
  });
});
