import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import type { DayRecord, Translator } from '../core/core';
import { DayRow } from '../src/components/DayRow';
import { PanelView } from '../src/views/PanelView';
import { dayRecord, makeFakeCore, type FakeCore } from './fake-core';
import { installFakeShell, removeShell } from './fake-shell';
import { flush, mount } from './render';

const t: Translator = makeFakeCore().makeTranslator('en');
const losar = { key: 'losar', kind: 'losar' as const };
const newMoon = { key: 'new-moon', kind: 'monthly' as const };

describe('day row', () => {
  let unmount: (() => void) | undefined;
  afterEach(() => unmount?.());

  function row(day: DayRecord, props: { away?: number; compact?: boolean } = {}, open = vi.fn()) {
    const mounted = mount(makeFakeCore(), <DayRow day={day} t={t} open={open} {...props} />);
    unmount = mounted.unmount;
    return mounted.host.querySelector('button')!;
  }

  it.each([
    [{ isToday: true, observances: [newMoon] }, 'row today'],
    [{ observances: [newMoon] }, 'row marked'],
    [{}, 'row'],
  ])('a day %j is drawn as "%s"', (fields, className) => {
    expect(row(dayRecord('2025-03-14', fields)).className).toBe(className);
  });

  it('without observances shows the short Tibetan weekday; with them, the titles', () => {
    expect(row(dayRecord('2025-03-14')).querySelector('.body')!.textContent).toBe('short-tib-5');
    unmount!();
    const body = row(dayRecord('2025-02-28', { observances: [newMoon, losar] })).querySelector('.body')!;
    expect([...body.querySelectorAll('.title')].map((title) => [title.textContent, title.className])).toEqual([
      ['observanceTitle(en,new-moon)', 'title'],
      ['observanceTitle(en,losar)', 'title festival'],
    ]);
    expect(body.querySelectorAll('.note')).toHaveLength(2);
  });

  it.each([
    [0, 'away soon'],
    [1, 'away soon'],
    [2, 'away soon'],
    [3, 'away'],
  ])('%i days away counts down with class "%s"', (away, className) => {
    const right = row(dayRecord('2025-03-14'), { away }).lastElementChild!;
    expect(right.className).toBe(className);
    expect(right.textContent).toBe(`countdownText(en,${away})`);
  });

  it('names the date when not counting down', () => {
    const right = row(dayRecord('2025-03-14')).lastElementChild!;
    expect(right.className).toBe('west nums');
    expect(right.textContent).toBe('14 monthShort(en,3) · weekdayShort(en,5)');
  });

  it('compact keeps only titles and the eclipse', () => {
    const day = dayRecord('2025-03-14', {
      observances: [losar],
      absorbedDay: 30,
      haircut: { day: 15, favourable: true },
      eclipse: { body: 'lunar', kind: 'total', peak: '2025-03-14T06:58:00Z' },
    });
    const full = row(day);
    expect([...full.querySelectorAll('.aside')].map((aside) => aside.className)).toEqual([
      'aside ecl',
      'aside warn',
      'aside hair',
    ]);
    expect(full.querySelector('.aside.warn')!.textContent).toBe('en:day.skipped{"n":30}');
    unmount!();
    const compact = row(day, { compact: true });
    expect(compact.querySelectorAll('.note')).toHaveLength(0);
    expect([...compact.querySelectorAll('.aside')].map((aside) => aside.className)).toEqual(['aside ecl']);
  });

  it('opens its day when clicked', () => {
    const open = vi.fn();
    act(() => row(dayRecord('2025-03-24'), {}, open).click());
    expect(open).toHaveBeenCalledWith('2025-03-24');
  });
});

describe('panel', () => {
  let core: FakeCore;
  let unmount: () => void;
  let host: HTMLElement;

  beforeEach(async () => {
    core = makeFakeCore('2025-02-28');
    core.records.set('2025-02-28', dayRecord('2025-02-28', { isToday: true, observances: [newMoon, losar] }));
    core.upcoming = ['2025-02-28', '2025-03-07', '2025-03-09', '2025-03-14', '2025-03-24', '2025-03-28', '2025-03-29'].map(
      (iso) => core.dayRecordOf(iso),
    );
    localStorage.setItem('zm.locale', 'en');
    installFakeShell('panel');
    ({ host, unmount } = mount(core, <PanelView />));
    await flush();
  });

  afterEach(() => {
    unmount();
    removeShell();
    localStorage.clear();
  });

  const shellCalls = () => window.zenmoraShell && (window.zenmoraShell as ReturnType<typeof installFakeShell>).calls;

  it('shows today in the head and the next six practice days below, counted from today', () => {
    expect(host.querySelectorAll('.panel-obs')).toHaveLength(2);
    const rows = [...host.querySelectorAll<HTMLElement>('.card .row')];
    expect(rows.map((r) => [r.dataset.iso, r.querySelector('.away')!.textContent])).toEqual([
      ['2025-03-07', 'countdownText(en,7)'],
      ['2025-03-09', 'countdownText(en,9)'],
      ['2025-03-14', 'countdownText(en,14)'],
      ['2025-03-24', 'countdownText(en,24)'],
      ['2025-03-28', 'countdownText(en,28)'],
      ['2025-03-29', 'countdownText(en,29)'],
    ]);
  });

  it('Escape hides the panel; a row broadcasts its day before opening the main window', async () => {
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    act(() => host.querySelector<HTMLElement>('.card .row')!.click());
    act(() => host.querySelector<HTMLElement>('.panel-today')!.click());
    act(() => host.querySelector<HTMLElement>('.foot .quiet')!.click());
    await flush();
    // The title keeper's and the update holder's own calls aside.
    const calls = shellCalls()!.filter(
      (c) => c.kind !== 'listen' && !(c.kind === 'invoke' && (c.command === 'set_tray_title' || c.command === 'updater|check')),
    );
    expect(calls).toEqual([
      { kind: 'invoke', command: 'hide_panel', args: {} },
      { kind: 'emit', event: 'open-day', payload: '2025-03-07' },
      { kind: 'invoke', command: 'open_main_window', args: {} },
      { kind: 'emit', event: 'open-day', payload: '2025-02-28' },
      { kind: 'invoke', command: 'open_main_window', args: {} },
      { kind: 'invoke', command: 'quit_app', args: {} },
    ]);
  });
});
