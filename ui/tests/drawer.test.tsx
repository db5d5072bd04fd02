import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DayRecord } from '../core/core';
import { DayDrawer } from '../src/views/DayDrawer';
import { dayRecord, makeFakeCore } from './fake-core';
import { mount } from './render';

const losar = { key: 'losar', kind: 'losar' as const };
const newMoon = { key: 'new-moon', kind: 'monthly' as const };

describe('day drawer', () => {
  let unmount: (() => void) | undefined;
  afterEach(() => {
    unmount?.();
    localStorage.clear();
  });

  function drawer(day: DayRecord) {
    const core = makeFakeCore('2025-02-28');
    core.records.set(day.iso, day);
    // The catalogs hold an account of the annual festivals only.
    core.observanceDetail = (_t, observance) => (observance.kind === 'monthly' ? null : `detail of ${observance.key}`);
    localStorage.setItem('zm.locale', 'en');
    const mounted = mount(core, <DayDrawer iso={day.iso} open={vi.fn()} close={vi.fn()} />);
    unmount = mounted.unmount;
    return mounted.host;
  }

  it.each<[string, Partial<DayRecord>, string | null]>([
    ['a skipped day before it', { absorbedDay: 30 }, 'en:day.skippedLong{"n":30} en:day.explainerLong'],
    ['a repeated day', { isRepeatedDay: true, tibetanDay: 18 }, 'en:day.repeatedLong{"n":18} en:day.explainerLong'],
    ['both: the skipped day is told', { absorbedDay: 17, isRepeatedDay: true, tibetanDay: 18 }, 'en:day.skippedLong{"n":17} en:day.explainerLong'],
    ['neither', {}, null],
  ])('explains %s', (_, fields, notice) => {
    const host = drawer(dayRecord('2025-04-16', fields));
    expect(host.querySelector('.notice')?.textContent ?? null).toBe(notice);
  });

  it('gives a festival its account and a monthly practice day only its title and note', () => {
    const host = drawer(dayRecord('2025-02-28', { isToday: true, observances: [newMoon, losar] }));
    const entries = [...host.querySelectorAll('.day-observances .entry')].map((entry) => [
      entry.querySelector('h2')!.textContent,
      entry.querySelector('.note')!.textContent,
      entry.querySelector('.detail')?.textContent ?? null,
    ]);
    expect(entries).toEqual([
      ['observanceTitle(en,new-moon)', 'observanceNote(en,new-moon)', null],
      ['observanceTitle(en,losar)', 'observanceNote(en,losar)', 'detail of losar'],
    ]);
    expect(host.querySelector('.drawer-head .sub')!.textContent).toBe('en:today.word · weekdayLong(en,5)');
  });

  it('shows only the head, the facts and the steps for a plain day', () => {
    const host = drawer(dayRecord('2025-04-15'));
    expect([...host.querySelector('.drawer')!.children].map((child) => child.className)).toEqual([
      'back',
      'drawer-head',
      'drawer-facts',
      'steps',
    ]);
    expect(host.querySelector('.drawer-head .sub')!.textContent).toBe('weekdayLong(en,5)');
  });
});
