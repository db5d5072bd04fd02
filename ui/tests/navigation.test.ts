import { describe, expect, it } from 'vitest';
import { initialView, navigate, showsCurrent, subtitleDay, type Shown, type ViewName } from '../src/views/navigation';
import { dayRecord, makeFakeCore } from './fake-core';

const core = makeFakeCore('2025-03-14');
const march: Shown = { year: 2025, month: 3, anchor: '2025-03-14' };

describe('the main window\'s navigation', () => {
  it.each([
    ['grid', 'grid'],
    ['year', 'year'],
    ['month', 'list'],
    ['Grid', 'list'],
    [' grid', 'list'],
    ['', 'list'],
    [null, 'list'],
  ])('a stored view %j starts as %s', (stored, view) => {
    expect(initialView(stored)).toBe(view);
  });

  it.each<[ViewName, -1 | 1, Shown, Shown | null]>([
    ['grid', 1, { year: 2025, month: 12, anchor: '2025-03-14' }, { year: 2026, month: 1, anchor: '2025-03-14' }],
    ['list', -1, { year: 2025, month: 1, anchor: '2025-03-14' }, { year: 2024, month: 12, anchor: '2025-03-14' }],
    ['year', 1, march, { year: 2026, month: 3, anchor: '2025-03-14' }],
    ['week', -1, march, { year: 2025, month: 3, anchor: '2025-03-07' }],
    ['week', 1, { year: 2025, month: 12, anchor: '2025-12-29' }, { year: 2025, month: 12, anchor: '2026-01-05' }],
    ['upcoming', 1, march, null],
    ['grid', 1, { year: 3199, month: 12, anchor: '2025-03-14' }, null],
    ['year', -1, { year: 807, month: 6, anchor: '2025-03-14' }, null],
    ['week', 1, { year: 2025, month: 3, anchor: '3199-12-27' }, null],
  ])('%s by %i from %j moves to %j', (view, step, from, to) => {
    expect(navigate(core, view, from, step)).toEqual(to);
  });

  it.each<[ViewName, Shown, boolean]>([
    ['grid', march, true],
    ['list', { ...march, month: 4 }, false],
    ['grid', { ...march, year: 2026 }, false],
    ['year', { ...march, month: 7 }, true],
    ['year', { ...march, year: 2024 }, false],
    ['week', { ...march, anchor: '2025-03-13' }, false],
    ['upcoming', { year: 2030, month: 1, anchor: '2030-01-01' }, true],
  ])('%s showing %j shows the current period: %s', (view, shown, current) => {
    expect(showsCurrent(core, view, shown, '2025-03-14')).toBe(current);
  });

  it('names the Tibetan year of the shown period, the anchor\'s while the period holds it', () => {
    const april = ['2025-04-01', '2025-04-02'].map((iso) => dayRecord(iso));
    const withAnchor = ['2025-03-13', '2025-03-14'].map((iso) => dayRecord(iso));
    expect(subtitleDay({ view: 'grid', days: april }, march, '2025-03-14')).toBe('2025-04-01');
    expect(subtitleDay({ view: 'list', days: withAnchor }, march, '2025-03-14')).toBe('2025-03-14');
    expect(subtitleDay({ view: 'year', months: [april] }, march, '2025-03-14')).toBe('2025-04-02');
    expect(subtitleDay({ view: 'upcoming', days: april }, { ...march, anchor: '2030-01-01' }, '2025-03-14')).toBe('2025-03-14');
    expect(subtitleDay({ view: 'week', days: april }, { ...march, anchor: '2030-01-01' }, '2025-03-14')).toBe('2030-01-01');
  });
});
