import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TODAY_CHECK_MS, watchToday } from '../src/clock';

describe('today clock', () => {
  let today: string;
  let read: ReturnType<typeof vi.fn<() => string>>;
  let reports: string[];
  let stop: () => void;

  const setVisibility = () => document.dispatchEvent(new Event('visibilitychange'));
  const focus = () => window.dispatchEvent(new Event('focus'));
  const tick = () => vi.advanceTimersByTime(TODAY_CHECK_MS);

  beforeEach(() => {
    vi.useFakeTimers();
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
