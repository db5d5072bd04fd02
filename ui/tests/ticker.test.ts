import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MINUTE_MS, everyMinute } from '../src/ticker';

describe('the minute ticker', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] }));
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
});
