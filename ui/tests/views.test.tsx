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
