// The today clock: which civil day it is in the configured zone. The date is read from the core,
// never worked out here; the clock only decides when to read it again.
import { useEffect, useState } from 'preact/hooks';
import type { Core, IsoDate } from '../core/core';
import { useCore } from './core-context';
import { MINUTE_MS, everyMinute } from './ticker';

export const TODAY_CHECK_MS = MINUTE_MS;

// What tells the clock how long a date it read holds: the instant at which the date next changes
// after the moment it was read, and word of each change of the zone, which ends that at once.
export type TodaySpan = Pick<Core, 'nextDateChange' | 'onTimeZoneChange'>;

// Checks the date every minute, when the window gains focus and when the page's visibility changes
// (a day that turned while the window was hidden shows as soon as it is back), and reports only a
// date that differs from the one held. Returns the stop function.
//
// With `span`, a date read holds from the instant it was read until its next change: a minute's
// check inside that stretch only looks at the clock, and asks the core nothing. It reads again
// once the day has turned, when the clock went back before the reading, when the zone changes, and
// on focus and visibility changes (which also catch a zone the core learnt of some other way).
export function watchToday(
  read: () => IsoDate,
  onChange: (today: IsoDate) => void,
  held: IsoDate = read(),
  span?: TodaySpan,
): () => void {
  let current = held;
  // The instants [from, until) over which `current` is known to hold; none at first.
  let from = 0;
  let until = 0;
  const reread = () => {
    const now = Date.now();
    until = from = 0;
    const next = read();
    if (span) {
      // The date read may belong to a moment after `now`, past its turn; then the stretch has
      // already ended and the next check reads again.
      until = span.nextDateChange(now);
      from = now;
    }
    if (next === current) return;
    current = next;
    onChange(next);
  };
  const check = () => {
    const now = Date.now();
    if (now >= from && now < until) return;
    reread();
  };
  const stopTicking = everyMinute(check);
  const stopZone = span?.onTimeZoneChange(reread);
  window.addEventListener('focus', reread);
  document.addEventListener('visibilitychange', reread);
  // The held date may be older than this call (a view drawn just before midnight). Through the
  // minute's check, which with nothing read yet reads at once: so it runs, and is compiled, while
  // the page starts, not first at a tick (see the ticker).
  check();
  return () => {
    stopTicking();
    stopZone?.();
    window.removeEventListener('focus', reread);
    document.removeEventListener('visibilitychange', reread);
  };
}

// Each view that shows "today" holds its own clock; it is redrawn once per new date.
export function useToday(): IsoDate {
  const core = useCore();
  const [today, setToday] = useState(() => core.todayIso());
  useEffect(() => watchToday(() => core.todayIso(), setToday, today, core), [core]);
  return today;
}
