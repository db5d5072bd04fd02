import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TODAY_CHECK_MS, type TodaySpan, watchToday } from '../src/clock';

describe('today clock', () => {
  let today: string;
  let read: ReturnType<typeof vi.fn<() => string>>;
  let reports: string[];
  let stop: () => void;

  const setVisibility = () => document.dispatchEvent(new Event('visibilitychange'));
  const focus = () => window.dispatchEvent(new Event('focus'));
  const tick = () => vi.advanceTimersByTime(TODAY_CHECK_MS);

  beforeEach(() => {
    // On a whole minute, so that the first tick is a whole minute away.
    vi.useFakeTimers({ now: Date.parse('2025-03-13T18:00:00Z') });
    today = '2025-03-13';
    read = vi.fn(() => today);
    reports = [];
    stop = watchToday(read, (next) => reports.push(next));
  });

  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  it('reads again every 60 seconds and not sooner', () => {
    const reads = read.mock.calls.length;
    vi.advanceTimersByTime(TODAY_CHECK_MS - 1);
    expect(read.mock.calls.length).toBe(reads);
    vi.advanceTimersByTime(1);
    expect(read.mock.calls.length).toBe(reads + 1);
  });

  it.each([
    ['the 60-second tick', tick],
    ['focus', focus],
    ['a visibility change', setVisibility],
  ])('picks up a new date on %s', (_name, trigger) => {
    today = '2025-03-14';
    trigger();
    expect(reports).toEqual(['2025-03-14']);
  });

  it('reports each new date once, however often it is read', () => {
    for (const trigger of [tick, focus, setVisibility]) trigger();
    expect(reports).toEqual([]);
    today = '2025-03-14';
    for (const trigger of [focus, tick, setVisibility, focus, tick]) trigger();
    today = '2025-03-15';
    tick();
    focus();
    expect(reports).toEqual(['2025-03-14', '2025-03-15']);
  });

  it('reports at once when the held date is already old', () => {
    const late: string[] = [];
    const stopLate = watchToday(read, (next) => late.push(next), '2025-03-12');
    expect(late).toEqual(['2025-03-13']);
    stopLate();
  });

  it('stops its timer and listeners', () => {
    stop();
    const reads = read.mock.calls.length;
    today = '2025-03-14';
    tick();
    focus();
    setVisibility();
    expect(read.mock.calls.length).toBe(reads);
    expect(reports).toEqual([]);
  });
});

// A zone of a whole number of hours east of UTC, standing in for the core: the date of the clock's
// instant there, and the next local midnight as the instant the date changes.
function fixedOffsetZone(hours: number) {
  const zone = { hours, reads: 0, spans: 0, listeners: new Set<() => void>() };
  const hourMs = 3_600_000;
  const dayMs = 24 * hourMs;
  const read = () => {
    zone.reads += 1;
    return new Date(Date.now() + zone.hours * hourMs).toISOString().slice(0, 10);
  };
  const span: TodaySpan = {
    nextDateChange(instantMs) {
      zone.spans += 1;
      return (Math.floor((instantMs + zone.hours * hourMs) / dayMs) + 1) * dayMs - zone.hours * hourMs;
    },
    onTimeZoneChange(listener) {
      zone.listeners.add(listener);
      return () => void zone.listeners.delete(listener);
    },
  };
  const moveTo = (hoursEast: number) => {
    zone.hours = hoursEast;
    for (const listener of zone.listeners) listener();
  };
  return { zone, read, span, moveTo };
}

describe('today clock holding its date until the next change', () => {
  afterEach(() => vi.useRealTimers());

  const minutes =
    (n: number) =>
    (): void => {
      vi.advanceTimersByTime(n * TODAY_CHECK_MS);
    };
  const setClock =
    (at: string) =>
    (): void => {
      vi.setSystemTime(Date.parse(at));
    };

  // Name, clock at the start, zone (hours east), steps, reads after the first, dates reported.
  it.each<[string, string, number, (() => void)[], number, string[]]>([
    ['asks nothing while the date holds', '2025-03-13T18:00:00Z', 0, [minutes(300)], 0, []],
    ['reads at the turn of the day, once', '2025-03-13T23:57:00Z', 0, [minutes(10)], 1, ['2025-03-14']],
    ['reads at the local midnight of its zone', '2025-03-13T21:57:00Z', 2, [minutes(2)], 0, []],
    ['reads at the local midnight of its zone, on the minute', '2025-03-13T21:57:00Z', 2, [minutes(3), minutes(60)], 1, ['2025-03-14']],
    ['reads when the clock goes back within the day', '2025-03-13T18:00:00Z', 0, [setClock('2025-03-13T17:00:00Z'), minutes(1), minutes(30)], 1, []],
    ['reads when the clock goes back to yesterday', '2025-03-13T00:30:00Z', 0, [setClock('2025-03-12T23:50:00Z'), minutes(1)], 1, ['2025-03-12']],
    ['reads when the clock jumps ahead a day', '2025-03-13T12:00:00Z', 0, [setClock('2025-03-14T12:00:00Z'), minutes(1)], 1, ['2025-03-14']],
    ['reads on focus', '2025-03-13T18:00:00Z', 0, [() => void window.dispatchEvent(new Event('focus')), minutes(5)], 1, []],
    ['reads on a visibility change', '2025-03-13T18:00:00Z', 0, [() => void document.dispatchEvent(new Event('visibilitychange'))], 1, []],
  ])('%s', (_name, start, hours, steps, rereads, reports) => {
    vi.useFakeTimers({ now: Date.parse(start) });
    const { zone, read, span } = fixedOffsetZone(hours);
    const seen: string[] = [];
    const stop = watchToday(read, (next) => seen.push(next), read(), span);
    const atStart = zone.reads;
    for (const step of steps) step();
    stop();
    expect(zone.reads - atStart).toBe(rereads);
    expect(zone.spans).toBe(zone.reads - 1);
    expect(seen).toEqual(reports);
  });

  it('reads at once when the zone changes, and holds the new zone\'s date', () => {
    vi.useFakeTimers({ now: Date.parse('2025-03-13T18:00:00Z') });
    const { zone, read, span, moveTo } = fixedOffsetZone(0);
    const seen: string[] = [];
    const stop = watchToday(read, (next) => seen.push(next), read(), span);
    moveTo(9);
    expect(seen).toEqual(['2025-03-14']);
    const reads = zone.reads;
    vi.advanceTimersByTime(30 * TODAY_CHECK_MS);
    expect(zone.reads).toBe(reads);
    stop();
    moveTo(-9);
    expect(zone.reads).toBe(reads);
    expect(seen).toEqual(['2025-03-14']);
  });
});
