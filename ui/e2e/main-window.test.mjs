// The main window end to end in Debian's Chromium: the five views, the keys, the search, the day
// drawer and the "open-day" event, with a fixed clock in Kyiv. The expected days are facts of the
// calendar: 14 March 2025 is the full moon of Chotrul with a total lunar eclipse, 28 February 2025
// is Losar, 29 March 2025 the new moon with a partial solar eclipse.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { builtPageInChromium } from './browser.mjs';
import { drawn, openPage } from './session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.join(here, 'out');
const catalog = (code) => JSON.parse(readFileSync(path.join(here, '..', '..', 'i18n', 'catalogs', `${code}.json`), 'utf8'));
const en = catalog('en');

const CHOTRUL = '2025-03-14T10:00:00+02:00';

const shared = builtPageInChromium(out);

async function mainWindow(options = {}) {
  const session = await openPage(shared.browser, shared.server, { at: CHOTRUL, ...options });
  await drawn(session.page, '.board .tabs', session.problems);
  return session;
}

const heading = async (page) => [await page.locator('.head .title').innerText(), await page.locator('.head .subtitle').innerText()];
const pressed = (page) => page.locator('.tabs button[aria-pressed="true"]').getAttribute('data-view');
const stored = (page, key) => page.evaluate((name) => localStorage.getItem(name), key);
const isos = (locator) => locator.evaluateAll((all) => all.map((element) => element.dataset.iso));
const deliver = (page, event, payload) => page.evaluate(([name, value]) => window.__zm.deliver(name, value), [event, payload]);

describe('the views', () => {
  it('draws March 2025 as a Monday-first grid with its practice days and Tibetan months', async () => {
    const { page, context, problems } = await mainWindow({ storage: { 'zm.view': 'grid' } });
    const grid = page.locator('.grid');
    const children = await grid.evaluate((element) =>
      [...element.children].map((child) => (child.classList.contains('h') ? 'h' : child.tagName === 'BUTTON' ? 'day' : 'blank')),
    );
    assert.deepEqual(children, [
      ...Array(7).fill('h'),
      ...Array(5).fill('blank'),
      ...Array(31).fill('day'),
      ...Array(6).fill('blank'),
    ]);
    assert.deepEqual(
      await grid.locator('.h').evaluateAll((heads) => heads.map((head) => head.firstChild.textContent)),
      [1, 2, 3, 4, 5, 6, 0].map((weekday) => en[`weekday.short.${weekday}`]),
    );
    assert.deepEqual(await isos(grid.locator('.cell.today')), ['2025-03-14']);
    assert.deepEqual(await isos(grid.locator('.cell.marked')), ['2025-03-07', '2025-03-09', '2025-03-24', '2025-03-28', '2025-03-29']);
    const cell = (iso) => grid.locator(`.cell[data-iso="${iso}"]`);
    assert.equal(await cell('2025-03-14').locator('.w').innerText(), '14');
    assert.equal(await cell('2025-03-14').locator('.t').innerText(), '15 ༡༥');
    assert.deepEqual(await cell('2025-03-14').locator('.dot').evaluateAll((dots) => dots.map((dot) => dot.className)), [
      'dot eclipse',
      'dot festival',
    ]);
    assert.deepEqual(await cell('2025-03-29').locator('.dot').evaluateAll((dots) => dots.map((dot) => dot.className)), ['dot eclipse', 'dot']);
    assert.equal(await cell('2025-03-12').locator('.dot').count(), 0);
    assert.equal(
      await cell('2025-03-14').getAttribute('title'),
      `${en['observance.chotrul.title']}, ${en['observance.full-moon.title']}`,
    );
    assert.deepEqual(await isos(page.locator('.month-days .row')), [
      '2025-03-07',
      '2025-03-09',
      '2025-03-14',
      '2025-03-24',
      '2025-03-28',
      '2025-03-29',
    ]);
    assert.equal(await page.locator('.month-line').innerText(), 'Tibetan month 1 (Dawa Dangpo) — 2 (Dawa Nyipa)');
    assert.deepEqual(await heading(page), ['March 2025', 'WOOD SNAKE YEAR · 2152']);
    assert.equal(await pressed(page), 'grid');
    assert.equal(await page.locator('.back-to-today').count(), 0);
    // Every row of the grid has the same height and the last column no line on its right.
    const geometry = await grid.evaluate((element) =>
      [...element.children].map((child) => [child.getBoundingClientRect().width, getComputedStyle(child).borderRightWidth]),
    );
    assert.equal(new Set(geometry.map(([width]) => Math.round(width))).size <= 2, true);
    assert.deepEqual(
      geometry.filter((_, index) => index % 7 === 6).map(([, border]) => border),
      Array(7).fill('0px'),
    );
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('lists the month with today in the middle of the window, and the week and upcoming days as rows', async () => {
    const { page, context, problems } = await mainWindow();
    assert.equal(await pressed(page), 'list');
    assert.equal(await page.locator('.board > .card > .row').count(), 31);
    // Once the fonts have loaded, today's row sits in the middle of the scrolling region.
    await page.evaluate(() => document.fonts.ready);
    await page.waitForTimeout(50);
    const offset = await page.evaluate(() => {
      const region = document.querySelector('.scroll').getBoundingClientRect();
      const row = document.querySelector('.row.today').getBoundingClientRect();
      return row.top + row.height / 2 - (region.top + region.height / 2);
    });
    assert.ok(Math.abs(offset) <= 2, `today's row is ${offset}px from the middle`);
    const scrolled = () => page.locator('.scroll').evaluate((region) => region.scrollTop);
    assert.ok((await scrolled()) > 0, 'the list is scrolled to today');

    // Another view starts at its top, not where the list was left.
    await page.keyboard.press('Control+3');
    assert.equal(await scrolled(), 0);
    assert.deepEqual(await isos(page.locator('.board > .card > .row')), [
      '2025-03-10',
      '2025-03-11',
      '2025-03-12',
      '2025-03-13',
      '2025-03-14',
      '2025-03-15',
      '2025-03-16',
    ]);
    assert.deepEqual(await heading(page), ['Week of 14 March', '2025 · WOOD SNAKE YEAR']);

    await page.keyboard.press('Control+4');
    const rows = page.locator('.board > .card > .row');
    assert.equal(await rows.count(), 14);
    assert.deepEqual(
      await rows.evaluateAll((all) => all.slice(0, 3).map((row) => [row.dataset.iso, row.querySelector('.away').className, row.querySelector('.away').textContent])),
      [
        ['2025-03-14', 'away soon', 'today'],
        ['2025-03-24', 'away', 'in 10 days'],
        ['2025-03-28', 'away', 'in 14 days'],
      ],
    );
    assert.deepEqual(await heading(page), [en['board.upcoming'], 'WOOD SNAKE YEAR · 2152']);
    // The arrows keep their place but neither show nor act.
    const arrows = page.locator('.head > .arrow');
    assert.deepEqual(await arrows.evaluateAll((all) => all.map((arrow) => [arrow.disabled, getComputedStyle(arrow).opacity])), [
      [true, '0'],
      [true, '0'],
    ]);
    await page.keyboard.press('ArrowRight');
    assert.equal(await rows.first().getAttribute('data-iso'), '2025-03-14');
    assert.equal(await page.locator('.back-to-today').count(), 0);
    assert.equal(await stored(page, 'zm.view'), 'upcoming');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('shows the year as twelve small months, three abreast, two at 720 pixels and below', async () => {
    const { page, context, problems } = await mainWindow({ storage: { 'zm.view': 'year' } });
    const minis = page.locator('.board > .year > .mini');
    // The months below the first rows follow a frame after the others.
    await minis.nth(11).waitFor();
    assert.equal(await minis.count(), 12);
    assert.deepEqual(await heading(page), ['2025', 'WOOD SNAKE YEAR · 2152']);
    const columns = () => page.locator('.board > .year').evaluate((element) => getComputedStyle(element).gridTemplateColumns.split(' ').length);
    assert.equal(await columns(), 3);
    const march = minis.nth(2);
    assert.equal(await march.locator('.month-link').innerText(), 'March');
    assert.deepEqual(await isos(march.locator('.g > .today')), ['2025-03-14']);
    assert.deepEqual(await isos(march.locator('.g > .festival')), []);
    assert.deepEqual(await isos(minis.nth(1).locator('.g > .festival')), ['2025-02-28']);
    assert.deepEqual(await isos(march.locator('.g > .marked')), ['2025-03-07', '2025-03-09', '2025-03-24', '2025-03-28', '2025-03-29']);
    // March starts on a Saturday: seven initials, five blanks, then the 1st.
    assert.equal(await march.locator('.g > .initial').count(), 7);
    assert.equal(await march.locator('.g > .blank').count(), 5);
    assert.deepEqual(await march.locator('.mini-festivals button').allInnerTexts(), [`14 ${en['observance.chotrul.title']}`]);
    assert.deepEqual(await minis.nth(1).locator('.mini-festivals button').allInnerTexts(), [`28 ${en['observance.losar.title']}`]);
    assert.equal(await minis.nth(0).locator('.mini-festivals').count(), 0);
    await page.setViewportSize({ width: 720, height: 780 });
    assert.equal(await columns(), 2);
    await page.setViewportSize({ width: 721, height: 780 });
    assert.equal(await columns(), 3);
    assert.equal(await page.locator('.year-legend').innerText(), en['year.legend']);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('shows every small month in sight in the first frame of the year, whatever stands above the months', async () => {
    // The welcome card and the window's width move the months down and change their columns; a
    // second switch starts from the count the first one found, a taller window must outgrow it.
    const cases = [
      [{ width: 940, height: 780 }, {}],
      [{ width: 940, height: 780 }, { 'zm.welcomed': 'yes' }],
      [{ width: 720, height: 1400 }, { 'zm.welcomed': 'yes' }],
      [{ width: 380, height: 780 }, {}],
    ];
    for (const [viewport, storage] of cases) {
      const { page, context, problems } = await mainWindow({ viewport, storage: { 'zm.view': 'list', ...storage } });
      const name = `${viewport.width}×${viewport.height} ${JSON.stringify(storage)}`;
      for (const height of [viewport.height, viewport.height + 500]) {
        await page.setViewportSize({ width: viewport.width, height });
        const first = await page.evaluate(async () => {
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
          const key = (digit) =>
            window.dispatchEvent(new KeyboardEvent('keydown', { key: digit, code: `Digit${digit}`, ctrlKey: true, bubbles: true, cancelable: true }));
          key('2');
          await frame();
          await frame();
          key('5');
          // A callback of the frame that first shows the year runs before that frame is painted.
          await frame();
          return [...document.querySelectorAll('.board > .year > .mini')].map((mini) => mini.dataset.month);
        });
        await page.locator('.board > .year > .mini').nth(11).waitFor();
        const inSight = await page.evaluate(() =>
          [...document.querySelectorAll('.board > .year > .mini')]
            .filter((mini) => mini.getBoundingClientRect().top < document.documentElement.clientHeight)
            .map((mini) => mini.dataset.month),
        );
        assert.deepEqual(first.slice(0, inSight.length), inSight, `${name}, ${height} high`);
      }
      assert.deepEqual(problems, []);
      await context.close();
    }
  });

  it('writes the practice days and Tibetan months under the grid for the month stepped to, in its first frame while they are in sight', async () => {
    // The rows and the line under the grid, and whether they begin inside the window.
    const read = () => ({
      isos: [...document.querySelectorAll('.month-days .row')].map((row) => row.dataset.iso),
      line: document.querySelector('.month-line').textContent,
      inSight: document.querySelector('.month-line').previousElementSibling.getBoundingClientRect().top < document.documentElement.clientHeight,
    });
    const fresh = await mainWindow({ at: '2025-04-20T10:00:00+03:00', storage: { 'zm.view': 'grid' } });
    const april = await fresh.page.evaluate(read);
    await fresh.context.close();
    assert.ok(april.isos.length > 0 && april.isos.every((iso) => iso.startsWith('2025-04-')), JSON.stringify(april));

    // Under the welcome card the grid reaches past the window's edge; in a tall window it does not;
    // in between, the part under the grid begins a little above or below the window's edge.
    for (const [height, storage, inSight] of [
      [780, {}, false],
      [1400, { 'zm.welcomed': 'yes' }, true],
      [790, { 'zm.welcomed': 'yes' }, true],
      [760, { 'zm.welcomed': 'yes' }, false],
    ]) {
      const { page, context, problems } = await mainWindow({ viewport: { width: 940, height }, storage: { 'zm.view': 'grid', ...storage } });
      await page.evaluate(`window.__under = ${read}`);
      const [title, firstFrame] = await page.evaluate(async () => {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', code: 'ArrowRight', bubbles: true, cancelable: true }));
        // A callback of the frame that first shows April runs before that frame is painted.
        await new Promise((resolve) => requestAnimationFrame(resolve));
        return [document.querySelector('.head .title').textContent, window.__under()];
      });
      assert.equal(title, 'April 2025');
      if (inSight) assert.deepEqual(firstFrame, { ...april, inSight }, `${height} high, first frame`);
      else assert.equal(firstFrame.inSight, false, `${height} high`);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)))));
      assert.deepEqual({ ...(await page.evaluate(read)), inSight }, { ...april, inSight }, `${height} high`);
      assert.deepEqual(problems, []);
      await context.close();
    }
  });

  it('starts in the stored view, and in the list when the stored value is no view or cannot be read', async () => {
    const cases = [
      [{ 'zm.view': 'week' }, undefined, 'week'],
      [{ 'zm.view': 'month' }, undefined, 'list'],
      [{ 'zm.view': 'GRID' }, undefined, 'list'],
      [{}, undefined, 'list'],
      [
        { 'zm.view': 'grid' },
        () => {
          Storage.prototype.getItem = () => {
            throw new DOMException('denied', 'SecurityError');
          };
        },
        'list',
      ],
    ];
    for (const [storage, init, expected] of cases) {
      const { page, context, problems } = await mainWindow({ storage, init });
      assert.equal(await pressed(page), expected, JSON.stringify(storage));
      assert.deepEqual(problems, []);
      await context.close();
    }
  });

  it('the welcome card stays dismissed once its button is pressed', async () => {
    const { page, context } = await mainWindow();
    await page.locator('.welcome .pill').click();
    assert.equal(await page.locator('.welcome').count(), 0);
    assert.equal(await stored(page, 'zm.welcomed'), 'yes');
    await page.reload();
    await page.locator('.board .tabs').waitFor();
    assert.equal(await page.locator('.welcome').count(), 0);
    await context.close();
  });
});

describe('keys and navigation', () => {
  it('Ctrl (or Super) with a digit chooses a view; the arrows move the shown period', async () => {
    const { page, context, problems } = await mainWindow();
    for (const [key, view] of [
      ['Control+1', 'grid'],
      ['Control+5', 'year'],
      ['Meta+3', 'week'],
      ['Control+4', 'upcoming'],
      ['Control+2', 'list'],
    ]) {
      await page.keyboard.press(key);
      assert.equal(await pressed(page), view, key);
      assert.equal(await stored(page, 'zm.view'), view);
    }
    // Months cross the year's end both ways.
    const steps = [
      ['ArrowRight', 'April 2025'],
      ...Array(8).fill(['ArrowRight', null]),
      ['ArrowRight', 'January 2026'],
      ['ArrowLeft', 'December 2025'],
    ];
    for (const [key, title] of steps) {
      await page.keyboard.press(key);
      if (title) assert.equal((await heading(page))[0], title);
    }
    assert.equal(await page.locator('.back-to-today').count(), 1);
    // Away from today the subtitle names the shown month's Tibetan year.
    assert.equal((await heading(page))[1], 'WOOD SNAKE YEAR · 2152');
    await page.keyboard.press('Control+1');
    assert.equal((await heading(page))[0], 'December 2025');
    await page.locator('.head > .arrow').last().click();
    assert.deepEqual(await heading(page), ['January 2026', 'WOOD SNAKE YEAR · 2152']);
    await page.keyboard.press('Control+5');
    assert.deepEqual(await heading(page), ['2026', 'FIRE HORSE YEAR · 2153']);
    await page.keyboard.press('ArrowLeft');
    assert.equal((await heading(page))[0], '2025');
    assert.equal(await page.locator('.back-to-today').count(), 0);
    await page.keyboard.press('Control+3');
    await page.keyboard.press('ArrowLeft');
    assert.deepEqual(await heading(page), ['Week of 7 March', '2025 · WOOD SNAKE YEAR']);
    await page.locator('.back-to-today button').click();
    assert.equal((await heading(page))[0], 'Week of 14 March');
    await page.keyboard.press('Control+1');
    assert.equal((await heading(page))[0], 'March 2025');
    assert.equal(await page.locator('.back-to-today').count(), 0);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('keys typed into the search field stay there', async () => {
    const { page, context } = await mainWindow({ storage: { 'zm.view': 'grid' } });
    await page.locator('.search input').focus();
    await page.keyboard.press('Control+5');
    await page.keyboard.press('ArrowRight');
    assert.equal(await pressed(page), 'grid');
    assert.equal((await heading(page))[0], 'March 2025');
    await context.close();
  });

  it("the year view's month link opens that month of the shown year as a list", async () => {
    const { page, context, problems } = await mainWindow({ storage: { 'zm.view': 'year' } });
    await page.keyboard.press('ArrowRight');
    assert.equal((await heading(page))[0], '2026');
    await page.locator('.mini').nth(2).locator('.month-link').click();
    assert.equal(await pressed(page), 'list');
    assert.equal(await stored(page, 'zm.view'), 'list');
    assert.equal((await heading(page))[0], 'March 2026');
    const rows = await isos(page.locator('.board > .card > .row'));
    assert.deepEqual([rows.length, rows[0], rows[30]], [31, '2026-03-01', '2026-03-31']);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('stops at the last year the calendar covers', async () => {
    const { page, context, problems } = await mainWindow({ at: '3198-11-20T12:00:00Z', zone: 'UTC', storage: { 'zm.view': 'grid' } });
    const next = page.locator('.head > .arrow').last();
    for (let i = 0; i < 13; i += 1) await page.keyboard.press('ArrowRight');
    assert.equal((await heading(page))[0], 'December 3199');
    assert.equal(await next.isDisabled(), true);
    await page.keyboard.press('ArrowRight');
    assert.equal((await heading(page))[0], 'December 3199');
    await page.keyboard.press('Control+5');
    assert.equal((await heading(page))[0], '3199');
    assert.equal(await next.isDisabled(), true);
    await page.locator('.mini').nth(11).waitFor();
    assert.equal(await page.locator('.mini').count(), 12);
    await page.locator('.mini').nth(11).locator('.g button').last().click();
    assert.equal(await page.locator('.drawer').getAttribute('data-iso'), '3199-12-31');
    assert.equal(await page.locator('.steps .next').isDisabled(), true);
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.locator('.drawer').getAttribute('data-iso'), '3199-12-31');
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('search', () => {
  it('finds the coming festivals by any two letters in any case, at most six, and opens them', async () => {
    const { page, context, problems } = await mainWindow();
    const field = page.locator('.search input');
    const results = page.locator('.search .results');
    await field.fill('L');
    assert.equal(await results.count(), 0);
    for (const query of ['lo', 'LoSaR', '  losar ']) {
      await field.fill(query);
      const first = results.locator('button').first();
      assert.equal(await first.locator('.title').innerText(), en['observance.losar.title'], query);
      assert.equal(await first.getAttribute('data-iso'), '2026-02-18');
      assert.match(await first.locator('.when').innerText(), /^18 February · in 341 days$/);
    }
    await field.fill('day');
    assert.equal(await results.locator('button').count(), 6);
    const dates = await isos(results.locator('button'));
    assert.deepEqual(dates, [...dates].sort());
    await field.fill('qx');
    assert.equal(await results.locator('.empty').innerText(), en['search.empty']);
    await field.press('Escape');
    assert.equal(await field.inputValue(), '');
    assert.equal(await results.count(), 0);

    await field.fill('chotrul');
    await field.press('Enter');
    assert.equal(await page.locator('.drawer').getAttribute('data-iso'), '2025-03-14');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.search input').inputValue(), '');
    await page.locator('.search input').fill('saga');
    await page.locator('.search .results button').first().click();
    assert.equal(await page.locator('.drawer').getAttribute('data-iso'), '2025-06-11');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('searches the titles of the window\'s language', async () => {
    const { page, context } = await mainWindow({ languages: 'uk-UA' });
    await page.locator('.search input').fill('ЛОСАР');
    assert.equal(await page.locator('.search .results button .title').first().innerText(), catalog('uk')['observance.losar.title']);
    await context.close();
  });
});

describe('the day drawer', () => {
  it('opens a day from the grid and shows its eclipse, observances, facts and steps', async () => {
    const { page, context, problems } = await mainWindow({ storage: { 'zm.view': 'grid' } });
    await page.locator('.grid .cell[data-iso="2025-03-14"]').click();
    const drawer = page.locator('.drawer');
    assert.equal(await drawer.getAttribute('data-iso'), '2025-03-14');
    assert.equal(await drawer.locator('.drawer-head h1').innerText(), '14 March 2025');
    assert.equal(await drawer.locator('.drawer-head .sub').innerText(), 'Today · Friday');
    assert.equal(await drawer.locator('.eclipse-box .serif').innerText(), '◍ total lunar eclipse');
    assert.match(await drawer.locator('.eclipse-box .peak').innerText(), /^Peak at 06:58 GMT\./);
    const entries = drawer.locator('.day-observances .entry');
    assert.deepEqual(await entries.evaluateAll((all) => all.map((entry) => [entry.dataset.key, entry.querySelectorAll('.detail').length])), [
      ['chotrul', 1],
      ['full-moon', 0],
    ]);
    assert.equal(await drawer.locator('.facts > .fact').count(), 5);
    assert.equal(await drawer.locator('.notice').count(), 0);
    assert.deepEqual(await drawer.locator('.steps .when').allInnerTexts(), ['13 March', '15 March']);
    await page.locator('.drawer .back .arrow').click();
    assert.equal(await pressed(page), 'grid');
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('explains a skipped and a repeated day', async () => {
    const { page, context } = await mainWindow({ label: 'main' });
    await page.waitForFunction(() => window.__zm.calls.some((call) => call.kind === 'listen' && call.event === 'open-day'));
    const cases = [
      ['2025-02-28', en['day.skippedLong'].replace('{n}', '30')],
      ['2025-04-16', en['day.repeatedLong'].replace('{n}', '18')],
      ['2025-04-15', null],
    ];
    for (const [iso, notice] of cases) {
      await deliver(page, 'open-day', iso);
      await page.locator(`.drawer[data-iso="${iso}"]`).waitFor();
      const text = page.locator('.drawer .notice');
      if (notice === null) assert.equal(await text.count(), 0, iso);
      else assert.equal(await text.innerText(), `${notice} ${en['day.explainerLong']}`, iso);
    }
    await context.close();
  });

  it('steps from 31 December into January and back by keys and buttons', async () => {
    const { page, context, problems } = await mainWindow({ label: 'main', storage: { 'zm.view': 'upcoming' } });
    await page.waitForFunction(() => window.__zm.calls.some((call) => call.kind === 'listen' && call.event === 'open-day'));
    await deliver(page, 'open-day', '2025-12-31');
    const drawer = page.locator('.drawer');
    await drawer.waitFor();
    assert.deepEqual(await drawer.locator('.steps .when').allInnerTexts(), ['30 December', '1 January']);
    await page.keyboard.press('ArrowRight');
    assert.equal(await drawer.getAttribute('data-iso'), '2026-01-01');
    assert.equal(await drawer.locator('.drawer-head h1').innerText(), '1 January 2026');
    await page.locator('.steps .next').click();
    assert.equal(await drawer.getAttribute('data-iso'), '2026-01-02');
    await page.locator('.steps .previous').click();
    await page.keyboard.press('ArrowLeft');
    assert.equal(await drawer.getAttribute('data-iso'), '2025-12-31');
    await page.keyboard.press('Escape');
    assert.equal(await drawer.count(), 0);
    assert.equal(await pressed(page), 'upcoming');
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('inside the shell', () => {
  it('sends frontend_ready once and opens the day "open-day" names, ignoring any other payload', async () => {
    const { page, context, problems } = await mainWindow({ label: 'main' });
    await page.waitForFunction(() => window.__zm.calls.some((call) => call.kind === 'listen' && call.event === 'open-day'));
    const commands = async () => (await page.evaluate(() => window.__zm.calls)).filter((call) => call.kind === 'invoke').map((call) => call.command);
    assert.deepEqual((await commands()).filter((command) => command === 'frontend_ready'), ['frontend_ready']);

    for (const payload of ['2025-3-1', '2025-02-30', ' 2025-12-31', '2025-12-31\n', '3300-01-01', '०२०२५-12-31', 20251231, null, ['2025-12-31'], { iso: '2025-12-31' }]) {
      await deliver(page, 'open-day', payload);
    }
    await page.waitForTimeout(100);
    assert.equal(await page.locator('.drawer').count(), 0);

    await deliver(page, 'open-day', '2025-12-31');
    await page.locator('.drawer[data-iso="2025-12-31"]').waitFor();
    await deliver(page, 'open-day', 'not a day');
    await page.waitForTimeout(50);
    assert.equal(await page.locator('.drawer').getAttribute('data-iso'), '2025-12-31');
    assert.deepEqual((await commands()).filter((command) => command === 'frontend_ready'), ['frontend_ready']);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('the look', () => {
  // Both languages, both schemes, the widest board and the narrowest window: every view and a
  // drawer, with nothing wider than its box. The pictures land in e2e/out/ to be looked at.
  const looks = [
    ['en-US', 'light', 940],
    ['uk-UA', 'dark', 940],
    ['uk-UA', 'light', 380],
    ['en-US', 'dark', 380],
  ];
  const overflowing = (page) =>
    page.evaluate(() =>
      [
        document.querySelector('.scroll'),
        ...document.querySelectorAll('.head, .tabs, .card, .cell, .mini, .row, .results button, .fact, .step, .eclipse-box'),
      ]
        .filter((element) => element.scrollWidth > element.clientWidth + 1)
        .map((element) => `${element.className} ${element.dataset?.iso ?? ''} ${element.scrollWidth}>${element.clientWidth}`),
    );

  for (const [languages, colorScheme, width] of looks) {
    it(`fits in ${languages}, ${colorScheme}, ${width} wide`, async () => {
      const { page, context, problems } = await mainWindow({ languages, colorScheme, viewport: { width, height: 780 } });
      const name = `main-${languages.slice(0, 2)}-${colorScheme}-${width}`;
      for (const [digit, view] of ['grid', 'list', 'week', 'upcoming', 'year'].entries()) {
        await page.keyboard.press(`Control+${digit + 1}`);
        await page.locator(`.tabs button[data-view="${view}"][aria-pressed="true"]`).waitFor();
        assert.deepEqual(await overflowing(page), [], view);
        await page.locator('.scroll').evaluate((element) => (element.scrollTop = 0));
        await page.screenshot({ path: path.join(out, `${name}-${view}.png`) });
      }
      await page.locator('.search input').fill(languages.startsWith('uk') ? 'да' : 'da');
      assert.deepEqual(await overflowing(page), [], 'search');
      await page.screenshot({ path: path.join(out, `${name}-search.png`) });
      await page.locator('.search .results button').first().click();
      await page.locator('.drawer').waitFor();
      assert.deepEqual(await overflowing(page), [], 'drawer');
      await page.screenshot({ path: path.join(out, `${name}-drawer.png`), fullPage: true });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});
