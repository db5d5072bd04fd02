// The today clock: which civil day it is in the configured zone. The date is read from the core,
// never worked out here; the clock only decides when to read it again.
import { useEffect, useState } from 'preact/hooks';
import type { IsoDate } from '../core/core';
import { useCore } from './core-context';
import { MINUTE_MS, everyMinute } from './ticker';

export const TODAY_CHECK_MS = MINUTE_MS;

// Reads the date every minute, when the window gains focus and when the page's visibility changes
// (a day that turned while the window was hidden shows as soon as it is back), and reports only a
// date that differs from the one held. Returns the stop function.
export function watchToday(read: () => IsoDate, onChange: (today: IsoDate) => void, held: IsoDate = read()): () => void {
  let current = held;
  const check = () => {
    const next = read();
    if (next === current) return;
    current = next;
    onChange(next);
  };
  const stopTicking = everyMinute(check);
  window.addEventListener('focus', check);
  document.addEventListener('visibilitychange', check);
  // The held date may be older than this call (a view drawn just before midnight).
  check();
  return () => {
    stopTicking();
    window.removeEventListener('focus', check);
    document.removeEventListener('visibilitychange', check);
  };
}

// Each view that shows "today" holds its own clock; it is redrawn once per new date.
export function useToday(): IsoDate {
  const core = useCore();
  const [today, setToday] = useState(() => core.todayIso());
  useEffect(() => watchToday(() => core.todayIso(), setToday, today), [core]);
  return today;
}
