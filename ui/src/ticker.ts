// The page's one minute timer. Every timer that fires wakes the web process, so the checks that run
// once a minute (the today clocks, the reminder check) share a single one: one wakeup a minute for
// all of them. A check joining a running timer first runs at its next tick, within the minute.
//
// The ticks fall on the wall clock's whole minutes. Both windows' pages live in one web process,
// and each has a timer of its own: on the same second they wake it once, not twice. Each tick sets
// the next one afresh from the clock, so a timer that fired late, or a machine that slept, is back
// on the minute at the next tick.
export const MINUTE_MS = 60_000;

// A tick that comes this much before its minute (a clock stepped back a little, a timer fired
// early) counts as that minute's, so that the minute is not ticked twice.
const EARLY_MS = 1_000;

const checks = new Set<() => void>();
// One shot at a time, set again by each tick. An interval stopped at its first firing, as the
// tests that fake only intervals drive this timer.
let timer: ReturnType<typeof setInterval> | undefined;

function untilNextMinute(now: number, early: number): number {
  const wait = MINUTE_MS - (((now % MINUTE_MS) + MINUTE_MS) % MINUTE_MS);
  return wait < early ? wait + MINUTE_MS : wait;
}

function arm(early: number): void {
  if (timer !== undefined) clearInterval(timer);
  timer = setInterval(tick, untilNextMinute(Date.now(), early));
}

function tick(): void {
  arm(EARLY_MS);
  for (const check of [...checks]) {
    // One failing check neither stops the others nor the timer; its error is still reported.
    try {
      check();
    } catch (error) {
      if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
      else console.error(error);
    }
  }
}

// Runs `check` every minute, on the minute, until the returned function is called.
export function everyMinute(check: () => void): () => void {
  // A wrapper of its own, so that one function added twice runs twice and each stop removes one.
  const entry = () => check();
  checks.add(entry);
  if (timer === undefined) arm(0);
  return () => {
    checks.delete(entry);
    if (checks.size === 0 && timer !== undefined) {
      clearInterval(timer);
      timer = undefined;
    }
  };
}
