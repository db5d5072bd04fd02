// The page's one minute timer. Every timer that fires wakes the web process, so the checks that run
// once a minute (the today clocks, the reminder check) share a single one: one wakeup a minute for
// all of them. A check joining a running timer first runs at its next tick, within the minute.
//
// The ticks fall on the wall clock's whole minutes. Both windows' pages live in one web process,
// and each has a timer of its own: on the same second they wake it once, not twice. A tick that
// comes off its minute (a timer fired late, a machine that slept, a clock that was set) sets the
// timer afresh from the clock, so that the next tick is back on the minute.
//
// A tick on its minute keeps the timer as it is, a whole minute's interval. A timer set anew makes
// the web view allocate, and the first allocation after a quiet spell sets the web process's
// allocator to give memory back, polling ten times a second for about a second: ten more wakeups
// at a tick, which itself is one.
export const MINUTE_MS = 60_000;

// A tick that comes this much before its minute (a clock stepped back a little, a timer fired
// early) counts as that minute's, so that the minute is not ticked twice.
const EARLY_MS = 1_000;
// A tick this much after its minute is on time: the web view fires a hidden page's timers on the
// whole seconds of its own clock, up to a second after they are due.
const LATE_MS = 2_000;

// Held in objects of their own, so that one function added twice runs twice and each stop removes
// one.
interface Entry {
  readonly check: () => void;
}
const checks = new Set<Entry>();
// The tests that fake only intervals drive this timer; the first interval's period is the wait to
// the first whole minute, and it is replaced by one of a minute at that minute.
let timer: ReturnType<typeof setInterval> | undefined;
let period = 0;

function sinceMinute(now: number): number {
  return ((now % MINUTE_MS) + MINUTE_MS) % MINUTE_MS;
}

function untilNextMinute(now: number, early: number): number {
  const wait = MINUTE_MS - sinceMinute(now);
  return wait < early ? wait + MINUTE_MS : wait;
}

function arm(wait: number): void {
  if (timer !== undefined) clearInterval(timer);
  timer = setInterval(tick, wait);
  period = wait;
}

function tick(): void {
  // Not ticking: only called to be compiled (see everyMinute).
  if (timer === undefined) return;
  const now = Date.now();
  if (sinceMinute(now) >= LATE_MS) arm(untilNextMinute(now, EARLY_MS));
  else if (period !== MINUTE_MS) arm(MINUTE_MS);
  for (const entry of [...checks]) {
    // One failing check neither stops the others nor the timer; its error is still reported.
    try {
      entry.check();
    } catch (error) {
      if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
      else console.error(error);
    }
  }
}

// Runs `check` every minute, on the minute, until the returned function is called.
export function everyMinute(check: () => void): () => void {
  const entry: Entry = { check };
  if (timer === undefined) {
    // The engine compiles a function at its first call, from the page's script text, which the
    // web view decodes for it and lets go of ten seconds after its last use. Called first at the
    // minute, the tick would have the script decoded then and let go of ten seconds later: two
    // more wakeups of the web process, five and ten seconds after the tick. Called here, where it
    // returns at once, it is compiled while the page starts and its text is at hand.
    tick();
    arm(untilNextMinute(Date.now(), 0));
  }
  checks.add(entry);
  return () => {
    checks.delete(entry);
    if (checks.size === 0 && timer !== undefined) {
      clearInterval(timer);
      timer = undefined;
    }
  };
}
