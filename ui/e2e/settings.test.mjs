// The settings area, the evening reminder and translation reports in the built page, in Debian's
// Chromium inside a fake shell with a fixed clock. Texts are compared with the catalogs, so every
// expected value is what a user of that language reads.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import ICAL from 'ical.js';
import { fakeShell, builtPageInChromium } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.join(here, 'out');
const catalog = (code) => JSON.parse(readFileSync(path.join(here, '..', '..', 'i18n', 'catalogs', `${code}.json`), 'utf8'));
const en = catalog('en');
const uk = catalog('uk');

const FEED_BASE = 'https://calendar.example.org/zenmora';
// Thursday 13 March 2025 in Kyiv (UTC+2); tomorrow is Chotrul Düchen with the full moon.
const EVE = '2025-03-13T20:00:00+02:00';

const shared = builtPageInChromium(out);

// A browser context is one desktop session: its pages share storage, as the two windows do.
async function session({ at = EVE, languages = 'en-GB', colorScheme = 'light', stored = {} } = {}) {
  const context = await shared.browser.newContext({
    timezoneId: 'Europe/Kyiv',
    locale: languages,
    colorScheme,
    viewport: { width: 940, height: 780 },
    deviceScaleFactor: 2,
  });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: shared.server.url });
  const problems = [];
  const open = async (shell = { label: 'main' }) => {
    const page = await context.newPage();
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`${message.type()}: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await page.clock.setFixedTime(new Date(at));
    if (shell) await page.addInitScript(fakeShell, shell);
    await page.addInitScript((entries) => {
      // Once per session, before the first page's scripts: what an earlier run left stored.
      if (sessionStorage.getItem('zm-test-seeded')) return;
      sessionStorage.setItem('zm-test-seeded', 'yes');
      for (const [key, value] of entries) if (localStorage.getItem(key) === null) localStorage.setItem(key, value);
    }, Object.entries(stored));
    await page.goto(shared.server.url);
    await drawn(page, shell?.label === 'panel' ? '.panel .card .row' : 'footer.foot-note', problems);
    return page;
  };
  return { context, open, problems };
}

async function drawn(page, selector, problems) {
  try {
    await page.locator(selector).first().waitFor({ timeout: 15_000 });
  } catch {
    throw new Error(`${selector} was never drawn; the page reported: ${problems.join(' | ') || 'nothing'}`);
  }
}

const invoked = async (page, command) =>
  (await page.evaluate(() => window.__zm.calls))
    .filter((call) => call.kind === 'invoke' && (command === undefined || call.command === command))
    .map((call) => (command === undefined ? call.command : call.args));

describe('the settings area', () => {
  it('a language change redraws both windows\' views and stores "zm.locale"', async () => {
    const { context, open, problems } = await session();
    const main = await open({ label: 'main' });
    const panel = await open({ label: 'panel' });
    assert.equal(await main.locator('label[for="zm-lang"]').innerText(), en['app.language']);
    const options = await main.locator('#zm-lang option').evaluateAll((all) => all.map((o) => [o.value, o.textContent]));
    assert.deepEqual(options, [
      ['uk', 'Українська'],
      ['en', `English · ${en['app.draftBadge']}`],
      ['es', `Español · ${en['app.draftBadge']}`],
      ['de', `Deutsch · ${en['app.draftBadge']}`],
      ['fr', `Français · ${en['app.draftBadge']}`],
      ['ru', `Русский · ${en['app.draftBadge']}`],
    ]);

    await main.locator('#zm-lang').selectOption('uk');
    for (const page of [main, panel]) await page.waitForFunction(() => document.documentElement.lang === 'uk');
    assert.equal(await main.evaluate(() => localStorage.getItem('zm.locale')), 'uk');
    assert.match(await main.locator('section.today .date').innerText(), /13 березня 2025/);
    assert.equal(await main.locator('label[for="zm-lang"]').innerText(), uk['app.language']);
    assert.equal(await main.locator('#zm-lang option[value="en"]').innerText(), `English · ${uk['app.draftBadge']}`);
    assert.equal(await main.locator('.draft-bar').count(), 0);
    assert.match(await panel.locator('.panel-head .heading').innerText(), /13 березня 2025/);
    assert.equal(await panel.locator('.foot .quiet').innerText(), uk['panel.quit']);

    await main.locator('#zm-lang').selectOption('de');
    await panel.waitForFunction(() => document.documentElement.lang === 'de');
    assert.equal(await main.locator('.draft-bar').innerText(), catalog('de')['app.draftNotice']);
    assert.deepEqual(problems, []);
    await context.close();
  });

  const autostartCases = [
    { name: 'answers true', shell: { autostart: true }, shown: true, click: false, after: false, warn: false },
    { name: 'answers false', shell: { autostart: false }, shown: false, click: true, after: true, warn: false },
    { name: 'refuses the change', shell: { autostart: false, refuseAutostart: true }, shown: false, click: true, after: false, warn: true },
  ];
  for (const c of autostartCases) {
    it(`the start-at-login row, when the shell ${c.name}`, async () => {
      const { context, open } = await session();
      const page = await open({ label: 'main', ...c.shell });
      const box = page.locator('.autostart input[type="checkbox"]');
      await box.waitFor();
      assert.equal(await box.isChecked(), c.shown);
      assert.equal(await page.locator('.autostart .sub').innerText(), `${en['app.autostartNote']} ${en['app.autostartShow']}`);
      await box.click();
      await page.waitForFunction(() => window.__zm.calls.filter((call) => call.command === 'autostart_enabled').length === 2);
      await page.waitForFunction((want) => document.querySelector('.autostart input').checked === want, c.after);
      assert.deepEqual(await invoked(page, 'set_autostart'), [{ enabled: c.click }]);
      assert.equal(await page.locator('.autostart .warn').count(), c.warn ? 1 : 0);
      if (c.warn) assert.equal(await page.locator('.autostart .warn').innerText(), en['app.autostartFailed']);
      await page.locator('.autostart .linkish').click();
      assert.equal((await invoked(page)).at(-1), 'open_login_items');
      await context.close();
    });
  }

  it('the start-at-login row is left out when the shell cannot say, and outside the shell', async () => {
    const { context, open } = await session();
    const failing = await open({ label: 'main', autostart: null });
    await failing.waitForFunction(() => window.__zm.calls.some((call) => call.command === 'autostart_enabled'));
    const plain = await open(null);
    for (const page of [failing, plain]) {
      await page.locator('.settings-block.feed').waitFor();
      assert.equal(await page.locator('.autostart').count(), 0);
    }
    await context.close();
  });

  it('the feed buttons open the webcal: form and the web calendar with the percent-encoded "cid", and copy', async () => {
    const { context, open } = await session();
    const page = await open({ label: 'main', feedBase: FEED_BASE });
    const feed = page.locator('.settings-block.feed');
    assert.deepEqual(await feed.locator('button').allInnerTexts(), [en['subscribe.apple'], en['subscribe.google'], en['subscribe.copy']]);
    await feed.locator('button', { hasText: en['subscribe.apple'] }).click();
    await feed.locator('select').selectOption('tsog');
    await feed.locator('button', { hasText: en['subscribe.apple'] }).click();
    await feed.locator('button', { hasText: en['subscribe.google'] }).click();
    await feed.locator('select').selectOption('festivals');
    await feed.locator('button', { hasText: en['subscribe.copy'] }).click();
    assert.deepEqual(await invoked(page, 'open_url'), [
      { url: 'webcal://calendar.example.org/zenmora/calendar.ics' },
      { url: 'webcal://calendar.example.org/zenmora/calendar.ics?kind=tsog' },
      { url: 'https://calendar.google.com/calendar/r?cid=https%3A%2F%2Fcalendar.example.org%2Fzenmora%2Fcalendar.ics%3Fkind%3Dtsog' },
    ]);
    await feed.locator('button', { hasText: en['subscribe.copied'] }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${FEED_BASE}/calendar.ics?kind=festivals`);
    await feed.locator('button', { hasText: en['subscribe.copy'] }).waitFor({ timeout: 15_000 });
    await context.close();
  });

  it('without a publisher the feed block saves the chosen feed, made by the page\'s core, as a calendar file', async () => {
    const { context, open, problems } = await session();
    const page = await open({ label: 'main' });
    const feed = page.locator('.settings-block.feed');
    assert.equal(await feed.locator('.row-heading').innerText(), en['subscribe.heading']);
    assert.equal(await feed.locator('select option').count(), 3);
    assert.deepEqual(await feed.locator('button').allInnerTexts(), [en['subscribe.saveFile']]);
    await feed.locator('select').selectOption('tsog');
    await feed.locator('button').click();
    await page.waitForFunction(() => window.__zm.calls.some((call) => call.command === 'save_calendar_file'));
    const [saved] = await invoked(page, 'save_calendar_file');
    assert.equal(saved.kind, 'tsog');
    // A real calendar of this year and the next two, in the window's language.
    const calendar = new ICAL.Component(ICAL.parse(saved.text));
    assert.equal(calendar.getFirstPropertyValue('x-wr-calname'), en['feed.tsog']);
    const starts = calendar.getAllSubcomponents('vevent').map((event) => event.getFirstPropertyValue('dtstart').toString());
    assert.deepEqual([starts[0], starts.at(-1)], ['2025-01-09', '2027-12-22']);
    assert.equal(await feed.locator('.warn').count(), 0);
    await feed.screenshot({ path: path.join(out, 'settings-feed-file-en-light.png') });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('says so when the shell cannot save the calendar file', async () => {
    const { context, open } = await session({ languages: 'uk', colorScheme: 'dark', stored: { 'zm.locale': 'uk' } });
    const page = await open({ label: 'main', refuseSave: true });
    const feed = page.locator('.settings-block.feed');
    await feed.locator('button').click();
    assert.equal(await feed.locator('.warn').innerText(), uk['subscribe.saveFailed']);
    assert.equal((await invoked(page, 'save_calendar_file'))[0].kind, 'all');
    await feed.screenshot({ path: path.join(out, 'settings-feed-file-uk-dark.png') });
    await context.close();
  });
});

describe('translation reports', () => {
  it('two flagged texts export as exactly eleven lines', async () => {
    const { context, open, problems } = await session({ at: '2025-02-28T10:00:00+02:00' });
    const page = await open({ label: 'main' });
    const flags = page.locator('section.today .report-btn');
    assert.equal(await flags.count(), 2);
    await flags.nth(1).click();
    await flags.nth(0).click();
    await flags.nth(1).click();
    assert.equal(await flags.nth(0).getAttribute('data-mark'), '✓');
    // The mark is drawn beside the text, not part of it.
    assert.deepEqual(await page.locator('section.today .obs').allInnerTexts(), [
      en['observance.new-moon.title'],
      en['observance.losar.title'],
    ]);
    const line = page.locator('p.reports');
    assert.match(await line.innerText(), /^2 flags saved\. /);
    await line.locator('.copy').click();
    await line.locator('.copy', { hasText: en['app.reportsCopied'] }).waitFor();
    const text = await page.evaluate(() => navigator.clipboard.readText());
    assert.deepEqual(text.split('\n'), [
      'observance.new-moon.title',
      '  language: English (en)',
      '  screen:   today',
      `  shows:    ${en['observance.new-moon.title']}`,
      `  uk says:  ${uk['observance.new-moon.title']}`,
      '',
      'observance.losar.title',
      '  language: English (en)',
      '  screen:   today',
      `  shows:    ${en['observance.losar.title']}`,
      `  uk says:  ${uk['observance.losar.title']}`,
    ]);
    await line.locator('.clear').click();
    assert.equal(await page.locator('p.reports').count(), 0);
    assert.equal(await page.evaluate(() => localStorage.getItem('zm.reports')), null);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('a flag in a day row leaves the day closed; the drawer\'s texts are flagged from "day"', async () => {
    const { context, open, problems } = await session();
    const page = await open({ label: 'main' });
    await page.locator('.row[data-iso="2025-03-14"] .title .report-btn').first().click();
    assert.equal(await page.locator('.drawer').count(), 0);
    await page.waitForFunction(() => window.__zm.calls.some((call) => call.kind === 'listen' && call.event === 'open-day'));
    await page.evaluate(() => window.__zm.deliver('open-day', '2025-03-14'));
    const entry = page.locator('.drawer .entry[data-key="chotrul"]');
    await entry.locator('.detail .report-btn').click();
    await entry.locator('h2 .report-btn').click();
    assert.equal(await page.locator('.drawer').count(), 1);
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('zm.reports')));
    // The title flagged again in the drawer replaced its flag from the row and went to the end.
    assert.deepEqual(
      stored.map((r) => [r.key, r.screen, r.shown]),
      [
        ['observance.chotrul.detail', 'day', en['observance.chotrul.detail']],
        ['observance.chotrul.title', 'day', en['observance.chotrul.title']],
      ],
    );
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('a malformed "zm.reports" reads as none and the next flag stores a sound array', async () => {
    const { context, open } = await session({ at: '2025-02-28T10:00:00+02:00', stored: { 'zm.reports': '[{"key":' } });
    const page = await open({ label: 'main' });
    assert.equal(await page.locator('p.reports').count(), 0);
    await page.locator('section.today .report-btn').first().click();
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('zm.reports')));
    assert.deepEqual(stored.map((r) => [r.key, r.locale, r.screen]), [['observance.new-moon.title', 'en', 'today']]);
    assert.match(stored[0].at, /^2025-02-28T08:00:00\.000Z$/);
    await context.close();
  });
});

describe('the evening reminder', () => {
  it('posts tomorrow\'s observances once, from the main window only', async () => {
    const { context, open } = await session({ stored: { 'zm.notify': '{"enabled":true,"filter":"all","time":"20:00"}' } });
    const main = await open({ label: 'main' });
    const panel = await open({ label: 'panel' });
    await main.waitForFunction(() => window.__zm.notifications.length > 0);
    assert.deepEqual(await main.evaluate(() => window.__zm.notifications), [
      {
        title: en['page.title'],
        body: en['bot.digest.tomorrowIs'].replace('{name}', `${en['observance.chotrul.title']} · ${en['observance.full-moon.title']}`),
      },
    ]);
    assert.equal(await main.evaluate(() => localStorage.getItem('zm.notify.sent')), '2025-03-14');
    assert.deepEqual(await panel.evaluate(() => window.__zm.notifications), []);
    // A second main page the same evening (a restart) finds the eve dealt with.
    const again = await open({ label: 'main' });
    await again.waitForFunction(() => window.__zm.calls.some((call) => call.command === 'frontend_ready'));
    assert.deepEqual(await again.evaluate(() => window.__zm.notifications), []);
    await context.close();
  });

  it('on the calendar\'s last evening finds no tomorrow, posts nothing and draws on', async () => {
    const { context, open, problems } = await session({
      at: '3199-12-31T20:00:00+02:00',
      stored: { 'zm.notify': '{"enabled":true,"filter":"all","time":"20:00"}' },
    });
    const page = await open({ label: 'main' });
    assert.match(await page.locator('section.today .date').innerText(), /31 December 3199/);
    await page.waitForFunction(() => window.__zm.calls.some((call) => call.command === 'frontend_ready'));
    assert.deepEqual(await page.evaluate(() => window.__zm.notifications), []);
    assert.equal(await page.evaluate(() => localStorage.getItem('zm.notify.sent')), null);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('a malformed "zm.notify" shows the block off, and turning it on stores a sound record', async () => {
    const { context, open } = await session({ stored: { 'zm.notify': '{"enabled":"true","time":"7:30"' } });
    const page = await open({ label: 'main' });
    const block = page.locator('.settings-block.reminders');
    assert.equal(await block.locator('.row-toggle input').isChecked(), false);
    await block.locator('.row-toggle input').click();
    await block.locator('input[type="time"]').waitFor();
    assert.equal(await block.locator('input[type="time"]').inputValue(), '20:00');
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('zm.notify'))), {
      enabled: true,
      filter: 'all',
      time: '20:00',
    });
    await context.close();
  });
});

describe('pictures of the settings area', () => {
  for (const [language, locale] of [
    ['uk', 'uk'],
    ['en', 'en-GB'],
  ]) {
    for (const colorScheme of ['light', 'dark']) {
      it(`in ${language}, ${colorScheme}`, async () => {
        const { context, open } = await session({
          languages: locale,
          colorScheme,
          stored: {
            'zm.notify': '{"enabled":true,"filter":"tsog","time":"19:30"}',
            'zm.locale': language,
            'zm.reports': JSON.stringify(
              ['observance.dakini.title', 'haircut.7', 'observance.lhabab.note'].map((key) => ({
                key,
                locale: 'en',
                screen: 'month',
                shown: en[key],
                reference: uk[key],
                at: '2025-03-12T18:00:00.000Z',
              })),
            ),
          },
        });
        const page = await open({ label: 'main', feedBase: FEED_BASE, autostart: true, refuseAutostart: true });
        await page.locator('.autostart input').click();
        await page.locator('.autostart .warn').waitFor();
        const area = page.locator('footer.foot-note');
        await area.scrollIntoViewIfNeeded();
        await area.screenshot({ path: path.join(out, `settings-${language}-${colorScheme}.png`) });
        await context.close();
      });
    }
  }
});
