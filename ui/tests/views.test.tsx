import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import type { DayRecord, IsoDate } from '../core/core';
import { GridView } from '../src/views/GridView';
import { useViewDays, type Shown, type ViewDays, type ViewName } from '../src/views/navigation';
import { YearView } from '../src/views/YearView';
import { dayRecord, makeFakeCore } from './fake-core';
import { mount } from './render';

const losar = { key: 'losar', kind: 'losar' as const };

// February 2025 with Losar on the 28th, as the year view and the grid draw it.
const february: DayRecord[] = Array.from({ length: 28 }, (_, index) => {
  const iso = `2025-02-${String(index + 1).padStart(2, '0')}`;
  return dayRecord(iso, { weekday: (6 + index) % 7, observances: index === 27 ? [losar] : [] });
});

describe('the days of the year view and the grid', () => {
  let unmount: (() => void) | undefined;
  afterEach(() => unmount?.());

  // A press anywhere on a day's button opens that day, the festival lines too; the weekday
  // initials, the blanks and the month's name open none.
  it.each([
    ['year', '.g button[data-iso="2025-02-03"]', '2025-02-03'],
    ['year', '.mini-festivals button', '2025-02-28'],
    ['year', '.g .initial', null],
    ['year', '.g .blank', null],
    ['grid', '.cell[data-iso="2025-02-17"]', '2025-02-17'],
    ['grid', '.cell[data-iso="2025-02-17"] .t', '2025-02-17'],
    ['grid', '.cell[data-iso="2025-02-28"] .dot', '2025-02-28'],
    ['grid', '.grid > .h', null],
    ['grid', '.grid > div.cell', null],
  ] as const)('in the %s, a press on %s opens %s', (view, selector, expected) => {
    const open = vi.fn();
    const openMonth = vi.fn();
    const mounted = mount(
      makeFakeCore(),
      view === 'year' ? <YearView months={[february]} open={open} openMonth={openMonth} /> : <GridView days={february} open={open} />,
    );
    unmount = mounted.unmount;
    const target = mounted.host.querySelector<HTMLElement>(selector);
    expect(target).not.toBeNull();
    act(() => target!.click());
    expect(open.mock.calls).toEqual(expected === null ? [] : [[expected]]);
    expect(openMonth).not.toHaveBeenCalled();
  });
});

describe('the records a board shows', () => {
  let unmount: (() => void) | undefined;
  afterEach(() => unmount?.());

  it('asks the core once per period while today stays, and again on a new day', () => {
    const core = makeFakeCore('2025-03-13');
    const asked: string[] = [];
    Object.assign(core, {
      monthDays(year: number, month: number) {
        asked.push(`month ${year}-${month}`);
        return [dayRecord(`${year}-${String(month).padStart(2, '0')}-01`, { isToday: core.today.startsWith(`${year}-`) })];
      },
      yearDays(year: number) {
        asked.push(`year ${year}`);
        return [[dayRecord(`${year}-01-01`)]];
      },
    });
    let drawn: ViewDays | null = null;
    let show: (view: ViewName, shown: Shown, today: IsoDate) => void = () => undefined;
    function Probe() {
      const [state, setState] = useState<[ViewName, Shown, IsoDate]>(['grid', { year: 2025, month: 3, anchor: '2025-03-13' }, '2025-03-13']);
      show = (view, shown, today) => setState([view, shown, today]);
      drawn = useViewDays(core, ...state);
      return null;
    }
    const mounted = mount(core, <Probe />);
    unmount = mounted.unmount;
    const march = { year: 2025, month: 3, anchor: '2025-03-13' as IsoDate };
    const april = { ...march, month: 4 };
    const steps: [ViewName, Shown, IsoDate][] = [
      ['list', march, '2025-03-13'],
      ['grid', april, '2025-03-13'],
      ['year', april, '2025-03-13'],
      ['grid', { ...march }, '2025-03-13'],
      ['year', march, '2025-03-13'],
      ['grid', march, '2025-03-14'],
    ];
    for (const step of steps) act(() => show(...step));
    expect(asked).toEqual(['month 2025-3', 'month 2025-4', 'year 2025', 'month 2025-3']);
    expect(drawn).toMatchObject({ view: 'grid' });
  });
});

// A month with the given practice days (day of month → observance keys), starting on `weekday`.
function monthOf(year: number, month: number, length: number, weekday: number, practice: Record<number, string[]>): DayRecord[] {
  return Array.from({ length }, (_, index) => {
    const iso = `${year}-${String(month).padStart(2, '0')}-${String(index + 1).padStart(2, '0')}`;
    const keys = practice[index + 1] ?? [];
    return dayRecord(iso, {
      weekday: (weekday + index) % 7,
      tibetanDay: ((index + 9) % 30) + 1,
      observances: keys.map((key) => ({ key, kind: key === 'losar' ? ('losar' as const) : ('monthly' as const) })),
      eclipse: keys.includes('full-moon') ? { body: 'lunar', kind: 'total', peak: `${iso}T06:58:00Z` } : null,
    });
  });
}

// The drawing as markup with each element's attributes in name order, so that attributes set in
// another order compare equal; an empty tooltip counts as none (a tooltip taken away leaves one).
function drawing(node: Node): string {
  if (!(node instanceof Element)) return node.textContent ?? '';
  const attributes = Array.from(node.attributes)
    .filter((attribute) => !(attribute.name === 'title' && attribute.value === ''))
    .map((attribute) => `${attribute.name}="${attribute.value}"`)
    .sort();
  return `<${node.localName} ${attributes.join(' ')}>${Array.from(node.childNodes, drawing).join('')}</${node.localName}>`;
}

describe('a step to another month or year', () => {
  let unmount: (() => void) | undefined;
  afterEach(() => unmount?.());

  const january = monthOf(2025, 1, 31, 3, { 10: ['guru-rinpoche'], 14: ['full-moon'], 25: ['dakini'] });
  const february = monthOf(2025, 2, 28, 6, { 8: ['medicine-buddha'], 28: ['losar', 'new-moon'] });
  const march = monthOf(2025, 3, 31, 6, {});
  const nextJanuary = monthOf(2026, 1, 31, 4, { 3: ['losar'], 14: ['full-moon'] });
  const nextFebruary = monthOf(2026, 2, 28, 0, {});
  const grid = (days: DayRecord[]) => <GridView days={days} open={() => undefined} />;
  const year = (months: DayRecord[][]) => <YearView months={months} open={() => undefined} openMonth={() => undefined} />;

  // What the view holds after the steps is what a fresh drawing of the last period holds: rows and
  // days rewritten in place carry nothing of the periods before.
  it.each([
    ['the grid', [grid(january), grid(february)]],
    ['the grid', [grid(february), grid(january)]],
    ['the grid', [grid(january), grid(march), grid(february)]],
    ['the year', [year([january, february, march]), year([nextJanuary, nextFebruary, march])]],
    ['the year', [year([nextJanuary, nextFebruary, march]), year([january, february, march])]],
  ] as const)('%s draws the last of its periods as a fresh drawing would', (_, periods) => {
    let show: (index: number) => void = () => undefined;
    function Stepper() {
      const [index, setIndex] = useState(0);
      show = setIndex;
      return periods[index];
    }
    const stepped = mount(makeFakeCore(), <Stepper />);
    for (let index = 1; index < periods.length; index += 1) act(() => show(index));
    const fresh = mount(makeFakeCore(), periods[periods.length - 1]);
    const html = drawing(stepped.host);
    unmount = () => {
      stepped.unmount();
      fresh.unmount();
    };
    expect(html).toBe(drawing(fresh.host));
  });
});
