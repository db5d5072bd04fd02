// What the main window shows and how it moves: the five views, the stored choice among them, the
// shown month and year and the week's anchor. Every step through time is the core's (shiftMonth,
// shiftDay), so the views never leave the years the calendar covers.
import { useMemo, useRef } from 'preact/hooks';
import type { Core, DayRecord, IsoDate } from '../../core/core';

export const VIEWS = ['grid', 'list', 'week', 'upcoming', 'year'] as const;
export type ViewName = (typeof VIEWS)[number];

export const VIEW_KEY = 'zm.view';
export const DEFAULT_VIEW: ViewName = 'list';

export function isViewName(value: unknown): value is ViewName {
  return typeof value === 'string' && (VIEWS as readonly string[]).includes(value);
}

// The stored choice when it names a view; anything else (nothing stored, storage unreadable, an
// old or foreign value) starts in the list.
export function initialView(stored: string | null): ViewName {
  return isViewName(stored) ? stored : DEFAULT_VIEW;
}

export interface Shown {
  year: number;
  month: number;
  // The week view shows the week that holds this day.
  anchor: IsoDate;
}

// The period that holds today.
export function currentShown(core: Core, today: IsoDate): Shown {
  const date = core.supportedDate(today);
  if (!date) throw new Error(`today (${today}) is outside the years the calendar covers`);
  return { year: date.year, month: date.month, anchor: today };
}

// One step back (-1) or forward (+1) in the view; null where the view does not move (the upcoming
// days, or a step past either end of the calendar).
export function navigate(core: Core, view: ViewName, shown: Shown, step: -1 | 1): Shown | null {
  switch (view) {
    case 'upcoming':
      return null;
    case 'year': {
      const moved = core.shiftMonth(shown.year, shown.month, 12 * step);
      return moved && { ...shown, year: moved.year };
    }
    case 'week': {
      const anchor = core.shiftDay(shown.anchor, 7 * step);
      return anchor === null ? null : { ...shown, anchor };
    }
    case 'grid':
    case 'list': {
      const moved = core.shiftMonth(shown.year, shown.month, step);
      return moved && { ...shown, year: moved.year, month: moved.month };
    }
  }
}

// Whether the view shows the period that holds today; the back-to-current link shows otherwise.
export function showsCurrent(core: Core, view: ViewName, shown: Shown, today: IsoDate): boolean {
  const current = currentShown(core, today);
  switch (view) {
    case 'upcoming':
      return true;
    case 'week':
      return shown.anchor === today;
    case 'year':
      return shown.year === current.year;
    case 'grid':
    case 'list':
      return shown.year === current.year && shown.month === current.month;
  }
}

// The records a view draws, asked of the core once per drawing of the board.
export type ViewDays =
  | { view: 'grid' | 'list'; days: DayRecord[] }
  | { view: 'week'; days: DayRecord[] }
  | { view: 'upcoming'; days: DayRecord[] }
  | { view: 'year'; months: DayRecord[][] };

export const UPCOMING_LIMIT = 14;
export const UPCOMING_HORIZON_DAYS = 240;

// The records of the periods shown lately on one board, kept while the core and today stay (today
// moves the marks of today), so that going back to a view or a month asks the core nothing.
const PERIODS_KEPT = 8;

function periodKey(view: ViewName, shown: Shown): string {
  switch (view) {
    case 'grid':
    case 'list':
      return `month ${shown.year} ${shown.month}`;
    case 'week':
      return `week ${shown.anchor}`;
    case 'upcoming':
      return 'upcoming';
    case 'year':
      return `year ${shown.year}`;
  }
}

export function useViewDays(core: Core, view: ViewName, shown: Shown, today: IsoDate): ViewDays {
  const kept = useRef<{ core: Core; today: IsoDate; periods: Map<string, ViewDays> } | null>(null);
  return useMemo(() => {
    if (kept.current?.core !== core || kept.current.today !== today) kept.current = { core, today, periods: new Map() };
    const periods = kept.current.periods;
    const key = periodKey(view, shown);
    const found = periods.get(key);
    periods.delete(key);
    const days = found ?? viewDays(core, view, shown);
    if (periods.size >= PERIODS_KEPT) periods.delete(periods.keys().next().value as string);
    periods.set(key, days);
    // The grid and the list show the same month's records.
    if ((view === 'grid' || view === 'list') && days.view !== view && (days.view === 'grid' || days.view === 'list')) {
      return { view, days: days.days };
    }
    return days;
  }, [core, view, shown, today]);
}

export function viewDays(core: Core, view: ViewName, shown: Shown): ViewDays {
  switch (view) {
    case 'grid':
    case 'list':
      return { view, days: core.monthDays(shown.year, shown.month) };
    case 'week':
      return { view, days: core.weekDays(shown.anchor) };
    case 'upcoming':
      return { view, days: core.upcomingDays(UPCOMING_LIMIT, UPCOMING_HORIZON_DAYS) };
    case 'year':
      return { view, months: core.yearDays(shown.year) };
  }
}

// The day whose Tibetan year the head's subtitle names: the anchor while the shown period holds
// it, otherwise a day of that period, so the line under "March 2030" names the year of March 2030
// and not today's. For a year shown without the anchor it is the year's last day, whose Tibetan
// year is the one that began in that Western year. The upcoming days start today.
export function subtitleDay(days: ViewDays, shown: Shown, today: IsoDate): IsoDate {
  switch (days.view) {
    case 'upcoming':
      return today;
    case 'week':
      return shown.anchor;
    case 'grid':
    case 'list':
      return days.days.some((day) => day.iso === shown.anchor) ? shown.anchor : days.days[0].iso;
    case 'year': {
      const last = days.months[days.months.length - 1];
      return days.months.some((month) => month.some((day) => day.iso === shown.anchor)) ? shown.anchor : last[last.length - 1].iso;
    }
  }
}
