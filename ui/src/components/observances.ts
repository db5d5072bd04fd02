// Small readings of a day's observances shared by the calendar views.
import type { Core, DayRecord, Observance, Translator } from '../../core/core';

// The annual festivals; the monthly practice days are the rest.
export function isFestival(observance: Observance): boolean {
  return observance.kind !== 'monthly';
}

export function isFestivalDay(day: DayRecord): boolean {
  return day.observances.some(isFestival);
}

// A day's observance titles as one line, for a tooltip; undefined when there are none.
export function titlesOf(core: Core, t: Translator, day: DayRecord): string | undefined {
  if (day.observances.length === 0) return undefined;
  return day.observances.map((observance) => core.observanceTitle(t, observance)).join(', ');
}

// Monday first: the column of weekday w (0 Sunday … 6 Saturday).
export function mondayColumn(weekday: number): number {
  return (weekday + 6) % 7;
}

// The weekdays in the order of the columns.
export const MONDAY_FIRST = [1, 2, 3, 4, 5, 6, 0] as const;
