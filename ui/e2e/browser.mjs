// Debian's Chromium driven by playwright-core; no browser is ever downloaded. Playwright gives
// each launch a fresh temporary profile, so nothing carries over between runs.
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.ZM_CHROMIUM ?? '/usr/bin/chromium';

export function launchChromium() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// The shell's bridge as the page sees it, recording every call into window.__zm.calls. Events
// reach this window's own handlers, as the shell delivers them to the sender too.
export function fakeShell({ label }) {
  const handlers = new Map();
  const calls = [];
  const deliver = (event, payload) => {
    const copy = JSON.parse(JSON.stringify(payload === undefined ? null : payload));
    for (const handler of [...(handlers.get(event) ?? [])]) handler(copy);
  };
  window.__zm = { calls, deliver };
  window.zenmoraShell = Object.freeze({
    label,
    invoke(command, args) {
      calls.push({ kind: 'invoke', command, args: args ?? {} });
      return Promise.resolve(command === 'autostart_enabled' ? false : null);
    },
    emit(event, payload) {
      calls.push({ kind: 'emit', event, payload });
      setTimeout(() => deliver(event, payload), 0);
      return Promise.resolve();
    },
    listen(event, handler) {
      calls.push({ kind: 'listen', event });
      const set = handlers.get(event) ?? new Set();
      handlers.set(event, set);
      set.add(handler);
      return Promise.resolve(() => set.delete(handler));
    },
  });
}
