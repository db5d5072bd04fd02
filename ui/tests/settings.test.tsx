import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Language, LanguageCode } from '../core/core';
import { feedBase } from '../src/bridge';
import { feedAddress, systemCalendarAddress, webCalendarAddress } from '../src/feed';
import { DraftNotice, translatedPercent } from '../src/settings/DraftNotice';
import { LanguageRow } from '../src/settings/LanguageRow';
import { Settings } from '../src/settings/Settings';
import { makeFakeCore, type FakeCore } from './fake-core';
import { installFakeShell, removeShell } from './fake-shell';
import { flush, mount } from './render';

const LANGUAGES: Language[] = [
  ['uk', 'Українська', false],
  ['en', 'English', true],
  ['es', 'Español', true],
  ['de', 'Deutsch', true],
  ['fr', 'Français', true],
  ['ru', 'Русский', true],
].map(([code, native, draft]) => ({ code, native, draft }) as Language);

function settingsCore(missing: Partial<Record<LanguageCode, number>> = {}): FakeCore {
  const core = makeFakeCore();
  core.languages = () => LANGUAGES;
  core.expectedKeys = (code) => Array.from({ length: code === 'uk' || code === 'ru' ? 441 : 429 }, (_, i) => `k${i}`);
  core.missingKeys = (code) => Array.from({ length: missing[code] ?? 0 }, (_, i) => `k${i}`);
  return core;
}

describe('the translated share', () => {
  it.each([
    [429, 0, 100],
    [200, 57, 72], // 71.5 % exactly: halves go up
    [200, 143, 29], // 28.5 %
    [441, 440, 0], // 0.23 %
    [429, 429, 0],
    [3, 1, 67],
    [0, 0, 100],
  ])('%i expected, %i missing: %i %%', (expected, missing, percent) => {
    expect(translatedPercent(expected, missing)).toBe(percent);
  });
});

describe('feed addresses', () => {
  const base = 'https://calendar.example.org/zenmora';
  it.each([
    ['all', 'https://calendar.example.org/zenmora/calendar.ics'],
    ['tsog', 'https://calendar.example.org/zenmora/calendar.ics?kind=tsog'],
    ['festivals', 'https://calendar.example.org/zenmora/calendar.ics?kind=festivals'],
  ] as const)('%s: %s', (feed, address) => {
    expect(feedAddress(base, feed)).toBe(address);
  });

  it('the system calendar gets the webcal: form; the web calendar the whole address in "cid"', () => {
    const tsog = feedAddress(base, 'tsog');
    expect(systemCalendarAddress(tsog)).toBe('webcal://calendar.example.org/zenmora/calendar.ics?kind=tsog');
    expect(webCalendarAddress(tsog)).toBe(
      'https://calendar.google.com/calendar/r?cid=https%3A%2F%2Fcalendar.example.org%2Fzenmora%2Fcalendar.ics%3Fkind%3Dtsog',
    );
  });

  it.each([
    [undefined, null],
    [null, null],
    ['', null],
    ['https://', null],
    ['http://calendar.example.org', null],
    ['javascript:alert(1)', null],
    ['https://calendar.example.org/', 'https://calendar.example.org'],
    ['https://calendar.example.org/z//', 'https://calendar.example.org/z'],
  ])('the shell\'s feed base %j is taken as %j', (given, taken) => {
    const shell = installFakeShell('main') as { feedBase?: unknown };
    shell.feedBase = given;
    expect(feedBase()).toBe(taken);
    removeShell();
  });
});

describe('the settings area', () => {
  let unmount: (() => void) | undefined;
  let host: HTMLElement;
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    unmount?.();
    unmount = undefined;
    removeShell();
    localStorage.clear();
  });

  const draw = async (locale: LanguageCode, core: FakeCore, what = <Settings />) => {
    localStorage.setItem('zm.locale', locale);
    ({ unmount, host } = mount(core, what));
    await flush();
  };

  it('lists the languages in the table\'s order, draft ones with the draft word of the current language', async () => {
    await draw('de', settingsCore(), <LanguageRow />);
    const select = host.querySelector<HTMLSelectElement>('#zm-lang')!;
    expect(select.value).toBe('de');
    expect([...select.options].map((option) => [option.value, option.textContent])).toEqual([
      ['uk', 'Українська'],
      ['en', 'English · de:app.draftBadge'],
      ['es', 'Español · de:app.draftBadge'],
      ['de', 'Deutsch · de:app.draftBadge'],
      ['fr', 'Français · de:app.draftBadge'],
      ['ru', 'Русский · de:app.draftBadge'],
    ]);
    expect(host.querySelector('label[for="zm-lang"]')!.textContent).toBe('de:app.language');
  });

  it.each([
    ['uk', {}, null],
    ['uk', { uk: 3 }, null],
    ['en', {}, 'en:app.draftNotice'],
    ['fr', { fr: 143 }, 'fr:app.draftNotice fr:app.draftCoverage{"percent":67}'],
  ] as const)('in %s with %j missing the draft notice reads %j', async (locale, missing, text) => {
    await draw(locale, settingsCore(missing), <DraftNotice />);
    expect(host.querySelector('.draft-bar')?.textContent ?? null).toBe(text);
  });

  it('outside the shell has no start-at-login row and no subscription buttons, and draws in order', async () => {
    await draw('en', settingsCore());
    const area = host.querySelector('footer.foot-note')!;
    expect([...area.children].map((child) => child.className)).toEqual([
      'lang',
      'settings-block reminders',
      'settings-block feed',
      'draft-bar',
      'about',
    ]);
    expect(area.querySelectorAll('.feed button')).toHaveLength(0);
    expect(area.querySelector('.feed .row-heading')!.textContent).toBe('en:subscribe.heading');
    expect([...area.querySelectorAll('.about p')].map((p) => p.textContent)).toEqual([
      'en:about.p1',
      'en:about.p2',
      'en:about.haircutBeforeen:about.haircutLinken:about.haircutAfter',
      'en:about.sourcesBeforeen:about.sourcesWikien:about.sourcesMiddleen:about.sourcesLicence' +
        'en:about.sourcesLibraryBeforeen:about.sourcesLibraryen:about.sourcesLibraryAfter',
      'en:app.offline',
    ]);
  });
});
