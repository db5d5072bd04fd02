import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import type { Language } from '../core/core';
import { DayRow } from '../src/components/DayRow';
import { addReport, clearReports, exportReports, readReports, REPORTS_CHANGED, REPORTS_KEY, type Report } from '../src/reports';
import { ReportsLine } from '../src/settings/ReportsLine';
import { dayRecord, makeFakeCore } from './fake-core';
import { flush, mount } from './render';

const report = (fields: Partial<Report> = {}): Report => ({
  key: 'observance.dakini.title',
  locale: 'en',
  screen: 'month',
  shown: 'Dakini Day',
  reference: 'День дакінь',
  at: '2025-03-13T18:00:00.000Z',
  ...fields,
});

const LANGUAGES = [
  { code: 'en', english: 'English' },
  { code: 'de', english: 'German' },
] as Language[];

describe('the report store', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['nothing stored', null],
    ['not JSON', '[{"key":'],
    ['an object', '{"key":"a"}'],
    ['a text', '"reports"'],
  ])('%s reads as no reports, and the next flag stores a fresh array', (_name, stored) => {
    if (stored !== null) localStorage.setItem(REPORTS_KEY, stored);
    expect(readReports()).toEqual([]);
    addReport(report());
    expect(JSON.parse(localStorage.getItem(REPORTS_KEY)!)).toEqual([report()]);
  });

  it('leaves out entries that are not whole reports', () => {
    localStorage.setItem(REPORTS_KEY, JSON.stringify([report(), 5, null, { ...report(), shown: 3 }, report({ locale: 'de' })]));
    expect(readReports()).toEqual([report(), report({ locale: 'de' })]);
  });

  it('keeps one record per key and language, the latest at the end', () => {
    addReport(report({ key: 'a', at: '1' }));
    addReport(report({ key: 'b' }));
    addReport(report({ key: 'a', locale: 'de' }));
    addReport(report({ key: 'a', at: '2' }));
    expect(readReports().map((r) => [r.key, r.locale, r.at])).toEqual([
      ['b', 'en', '2025-03-13T18:00:00.000Z'],
      ['a', 'de', '2025-03-13T18:00:00.000Z'],
      ['a', 'en', '2'],
    ]);
  });

  it('tells this page of every add and clear; clearing removes the stored key', () => {
    const heard = vi.fn();
    window.addEventListener(REPORTS_CHANGED, heard);
    addReport(report());
    clearReports();
    window.removeEventListener(REPORTS_CHANGED, heard);
    expect(heard).toHaveBeenCalledTimes(2);
    expect(localStorage.getItem(REPORTS_KEY)).toBeNull();
  });

  it('exports five lines a record, values from the 13th character, records apart by one empty line', () => {
    const text = exportReports(
      [report(), report({ key: 'haircut.7', locale: 'xx', screen: 'facts', shown: 'legal trouble', reference: '' })],
      LANGUAGES,
    );
    expect(text).toBe(
      [
        'observance.dakini.title',
        '  language: English (en)',
        '  screen:   month',
        '  shows:    Dakini Day',
        '  uk says:  День дакінь',
        '',
        'haircut.7',
        '  language: xx (xx)',
        '  screen:   facts',
        '  shows:    legal trouble',
        '  uk says:  ',
      ].join('\n'),
    );
    expect(exportReports([], LANGUAGES)).toBe('');
  });
});

describe('flags and the reports line', () => {
  let unmount: (() => void) | undefined;
  let host: HTMLElement;

  beforeEach(() => localStorage.clear());
  afterEach(() => {
    unmount?.();
    unmount = undefined;
    vi.useRealTimers();
    localStorage.clear();
  });

  const core = makeFakeCore();
  core.referenceText = (key) => `uk-reference-of-${key}`;
  const day = dayRecord('2025-03-24', {
    observances: [{ key: 'dakini', kind: 'monthly' }],
    haircut: { day: 25, favourable: false },
  });

  const drawRow = async (locale: string, open = vi.fn()) => {
    localStorage.setItem('zm.locale', locale);
    ({ unmount, host } = mount(core, <DayRow day={day} t={core.makeTranslator(locale as 'en')} open={open} />));
    await flush();
    return open;
  };

  it('shows no flag in the reference language', async () => {
    await drawRow('uk');
    expect(host.querySelectorAll('.report-btn')).toHaveLength(0);
    expect(host.querySelector('.title')!.textContent).toBe('observanceTitle(uk,dakini)');
  });

  it('flags a title in a day row without opening the day, and marks the flag for 1.6 s', async () => {
    const open = await drawRow('en');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'], now: Date.parse('2025-03-13T18:00:00Z') });
    const flags = [...host.querySelectorAll<HTMLElement>('.report-btn')];
    // Title, note and the haircut reading.
    expect(flags.map((flag) => [flag.dataset.mark, flag.getAttribute('aria-label'), flag.title])).toEqual(
      Array(3).fill(['⚑', 'en:report.flag', 'en:report.flag']),
    );
    act(() => flags[0].click());
    expect(open).not.toHaveBeenCalled();
    expect(readReports()).toEqual([
      {
        key: 'observance.dakini.title',
        locale: 'en',
        screen: 'month',
        shown: 'en:observance.dakini.title',
        reference: 'uk-reference-of-observance.dakini.title',
        at: '2025-03-13T18:00:00.000Z',
      },
    ]);
    expect(flags[0].dataset.mark).toBe('✓');
    act(() => void vi.advanceTimersByTime(1_599));
    expect(flags[0].dataset.mark).toBe('✓');
    act(() => void vi.advanceTimersByTime(1));
    expect(flags[0].dataset.mark).toBe('⚑');

    act(() => void flags[2].dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    expect(readReports().map((r) => [r.key, r.screen])).toEqual([
      ['observance.dakini.title', 'month'],
      ['haircut.25', 'day'],
    ]);
    // The row itself still opens the day.
    act(() => host.querySelector<HTMLElement>('.tibday')!.click());
    expect(open).toHaveBeenCalledWith('2025-03-24');
  });

  it('counts the reports held, follows changes made in this window, and clears them', async () => {
    localStorage.setItem('zm.locale', 'en');
    ({ unmount, host } = mount(core, <ReportsLine />));
    await flush();
    expect(host.querySelector('.reports')).toBeNull();
    act(() => addReport(report()));
    act(() => addReport(report({ key: 'b' })));
    expect(host.querySelector('.reports')!.textContent).toBe('en:app.reportsHeld#2 en:app.copyReports · en:app.clearReports');
    act(() => host.querySelector<HTMLButtonElement>('.reports .clear')!.click());
    expect(host.querySelector('.reports')).toBeNull();
    expect(localStorage.getItem(REPORTS_KEY)).toBeNull();
  });
});
