// Debian's Chromium driven by playwright-core; no browser is ever downloaded. Playwright gives
// each launch a fresh temporary profile, so nothing carries over between runs.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { servePage } from './server.mjs';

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
// reach this window's own handlers, as the shell delivers them to the sender too, and the other
// pages of the same browser context (the other window) through a broadcast channel.
//   feedBase       the build's feed publisher, or null
//   autostart      what autostart_enabled answers: true, false, or null for a failing query
//   refuseAutostart  set_autostart fails and changes nothing
//   notifications  the notification permission: "granted", "denied" or "default"; posts are
//                  recorded in window.__zm.notifications
//   refuseSave     save_calendar_file fails as the shell does without a download folder
export function fakeShell({
  label,
  feedBase = null,
  autostart = false,
  refuseAutostart = false,
  notifications = 'granted',
  refuseSave = false,
}) {
  const handlers = new Map();
  const calls = [];
  const posted = [];
  const state = { autostart };
  const deliver = (event, payload) => {
    const copy = JSON.parse(JSON.stringify(payload === undefined ? null : payload));
    for (const handler of [...(handlers.get(event) ?? [])]) handler(copy);
  };
  const relay = new BroadcastChannel('zenmora-fake-shell');
  relay.onmessage = (message) => deliver(message.data.event, message.data.payload);
  window.__zm = { calls, deliver, notifications: posted };
  const answers = {
    autostart_enabled: () =>
      state.autostart === null ? Promise.reject('the start-at-login service did not answer') : Promise.resolve(state.autostart),
    set_autostart: (args) => {
      if (refuseAutostart) return Promise.reject('the system did not allow it');
      if (state.autostart !== null) state.autostart = args.enabled;
      return Promise.resolve(null);
    },
    'notification|is_permission_granted': () => Promise.resolve(notifications === 'granted'),
    save_calendar_file: () => (refuseSave ? Promise.reject('there is no download folder') : Promise.resolve(true)),
  };
  window.zenmoraShell = Object.freeze({
    label,
    feedBase,
    invoke(command, args) {
      calls.push({ kind: 'invoke', command, args: args ?? {} });
      const answer = answers[command];
      return answer ? answer(args ?? {}) : Promise.resolve(null);
    },
    emit(event, payload) {
      calls.push({ kind: 'emit', event, payload });
      setTimeout(() => deliver(event, payload), 0);
      relay.postMessage({ event, payload: payload === undefined ? null : payload });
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
  let permission = notifications;
  class Notification {
    constructor(title, options) {
      if (permission === 'granted') posted.push({ title: String(title), body: String(options?.body ?? '') });
    }
    static get permission() {
      return permission;
    }
    static requestPermission() {
      return Promise.resolve(permission);
    }
  }
  Object.defineProperty(window, 'Notification', { value: Notification, configurable: true });
}

// The built page served and one browser launched for a whole test file, both ended with it; the
// pictures go into `out`. The fields are filled once the file's tests start.
export function builtPageInChromium(out) {
  const shared = { server: undefined, browser: undefined };
  before(async () => {
    shared.server = await servePage(path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'dist'));
    shared.browser = await launchChromium();
    mkdirSync(out, { recursive: true });
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}
