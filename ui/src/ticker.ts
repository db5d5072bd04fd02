// The page's one minute timer. Every timer that fires wakes the web process, so the checks that run
// once a minute (the today clocks, the reminder check) share a single one: one wakeup a minute for
// all of them. A check joining a running timer first runs at its next tick, within the minute.
export const MINUTE_MS = 60_000;

const checks = new Set<() => void>();
let timer: ReturnType<typeof setInterval> | undefined;

function tick(): void {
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

// Runs `check` every minute until the returned function is called.
export function everyMinute(check: () => void): () => void {
  // A wrapper of its own, so that one function added twice runs twice and each stop removes one.
  const entry = () => check();
  checks.add(entry);
  timer ??= setInterval(tick, MINUTE_MS);
  return () => {
    checks.delete(entry);
    if (checks.size === 0 && timer !== undefined) {
      clearInterval(timer);
      timer = undefined;
    }
  };
}
