import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MINUTE_MS, everyMinute } from '../src/ticker';

describe('the minute ticker', () => {
  // On a whole minute, so that the first tick is a whole minute away.
  beforeEach(() => vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'], now: Date.parse('2025-03-13T18:00:00Z') }));
  afterEach(() => vi.useRealTimers());

  it('runs every check on one timer, each once a minute, and ends the timer with the last check', () => {
    const runs: string[] = [];
    const stopClock = everyMinute(() => runs.push('clock'));
    const stopReminder = everyMinute(() => runs.push('reminder'));
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(MINUTE_MS - 1);
    expect(runs).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(runs).toEqual(['clock', 'reminder']);
    stopClock();
    vi.advanceTimersByTime(MINUTE_MS);
    expect(runs).toEqual(['clock', 'reminder', 'reminder']);
    stopReminder();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('keeps ticking for the others when a check throws, and reports the error', () => {
    const errors: unknown[] = [];
    const original = globalThis.reportError;
    globalThis.reportError = (error: unknown) => void errors.push(error);
    let runs = 0;
    const stops = [
      everyMinute(() => {
        throw new Error('broken check');
      }),
      everyMinute(() => void runs++),
    ];
    vi.advanceTimersByTime(2 * MINUTE_MS);
    expect(runs).toBe(2);
    expect(errors.map((error) => (error as Error).message)).toEqual(['broken check', 'broken check']);
    for (const stop of stops) stop();
    globalThis.reportError = original;
  });

  it('runs one function added twice twice, and stops each addition on its own', () => {
    let runs = 0;
    const check = () => void runs++;
    const stopFirst = everyMinute(check);
    const stopSecond = everyMinute(check);
    vi.advanceTimersByTime(MINUTE_MS);
    expect(runs).toBe(2);
    stopFirst();
    vi.advanceTimersByTime(MINUTE_MS);
    expect(runs).toBe(3);
    stopSecond();
    expect(vi.getTimerCount()).toBe(0);
  });

  // The wall-clock times of the ticks, as seconds past the minute of the start.
  const tickTimes = (steps: readonly (() => void)[]): string[] => {
    const times: string[] = [];
    const stop = everyMinute(() => times.push(new Date().toISOString().slice(14, 23)));
    for (const step of steps) step();
    stop();
    return times;
  };

  it.each([
    ['starts off the minute', '2025-03-13T18:00:20.500Z', [() => vi.advanceTimersByTime(3 * MINUTE_MS)], ['01:00.000', '02:00.000', '03:00.000']],
    ['starts just after the minute', '2025-03-13T18:00:00.001Z', [() => vi.advanceTimersByTime(2 * MINUTE_MS)], ['01:00.000', '02:00.000']],
    // The machine slept for 37 s past a tick's minute: that tick comes late, the next on the minute.
    ['wakes from sleep', '2025-03-13T18:00:00.000Z', [() => vi.setSystemTime(Date.parse('2025-03-13T18:00:37Z')), () => vi.advanceTimersByTime(MINUTE_MS + 23_000)], ['01:37.000', '02:00.000']],
    // A tick that comes half a second early (the clock stepped back) is that minute's; the next is a minute on.
    ['fires early', '2025-03-13T18:00:00.000Z', [() => vi.setSystemTime(Date.parse('2025-03-13T17:59:59.500Z')), () => vi.advanceTimersByTime(3 * MINUTE_MS)], ['00:59.500', '02:00.000']],
    // A hidden page's timers fire up to a second late: a tick a second and a half after its minute
    // is on time, and the timer is kept; two and a half seconds after it is set afresh.
    ['fires a little late', '2025-03-13T18:00:00.000Z', [() => vi.setSystemTime(Date.parse('2025-03-13T18:00:01.500Z')), () => vi.advanceTimersByTime(2 * MINUTE_MS)], ['01:01.500', '02:01.500']],
    ['fires too late', '2025-03-13T18:00:00.000Z', [() => vi.setSystemTime(Date.parse('2025-03-13T18:00:02.500Z')), () => vi.advanceTimersByTime(2 * MINUTE_MS)], ['01:02.500', '02:00.000']],
  ])('keeps the ticks on the whole minutes of the clock when it %s', (_name, start, steps, expected) => {
    vi.setSystemTime(Date.parse(start));
    expect(tickTimes(steps)).toEqual(expected);
  });

  // Every timer set costs the web view an allocation: ticks on their minutes keep one timer.
  it('sets its timer to the first minute and then once for every minute, and afresh only off the minute', () => {
    vi.setSystemTime(Date.parse('2025-03-13T18:00:20.500Z'));
    const setInterval = vi.spyOn(globalThis, 'setInterval');
    const times: string[] = [];
    const stop = everyMinute(() => times.push(new Date().toISOString().slice(14, 23)));
    vi.advanceTimersByTime(5 * MINUTE_MS);
    expect(times).toEqual(['01:00.000', '02:00.000', '03:00.000', '04:00.000', '05:00.000']);
    expect(setInterval.mock.calls.map(([, wait]) => wait)).toEqual([39_500, MINUTE_MS]);
    // The machine slept 20 s: one timer back to the minute, then one for every minute again.
    vi.setSystemTime(Date.now() + 20_000);
    vi.advanceTimersByTime(3 * MINUTE_MS);
    expect(times.slice(5)).toEqual(['06:20.000', '07:00.000', '08:00.000']);
    expect(setInterval.mock.calls.map(([, wait]) => wait)).toEqual([39_500, MINUTE_MS, 40_000, MINUTE_MS]);
    stop();
    setInterval.mockRestore();
  });

  // Each window's page has a ticker of its own; started apart, they still tick on the same second.
  it('ticks two pages\' timers, started apart, together', async () => {
    vi.setSystemTime(Date.parse('2025-03-13T18:00:12Z'));
    const runs: string[] = [];
    const at = () => new Date().toISOString().slice(14, 19);
    const stopMain = everyMinute(() => runs.push(`main ${at()}`));
    vi.advanceTimersByTime(31_000);
    vi.resetModules();
    const panel = await import('../src/ticker');
    const stopPanel = panel.everyMinute(() => runs.push(`panel ${at()}`));
    expect(vi.getTimerCount()).toBe(2);
    vi.advanceTimersByTime(2 * MINUTE_MS);
    expect(runs).toEqual(['main 01:00', 'panel 01:00', 'main 02:00', 'panel 02:00']);
    stopMain();
    stopPanel();
    expect(vi.getTimerCount()).toBe(0);
  });
});
