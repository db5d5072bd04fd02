import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import {
  CHECK_PERIOD_MS,
  SNOOZE_MS,
  downloadPercent,
  useUpdater,
  type DownloadEvent,
  type UpdateHandle,
  type UpdaterValue,
} from '../src/updater';
import { UpdateBanner } from '../src/views/UpdateBanner';
import { UpdateLine } from '../src/views/UpdateLine';
import { UpdateStatus } from '../src/settings/UpdateStatus';
import { makeFakeCore } from './fake-core';
import { deferred, installFakeShell, removeShell, type Deferred, type FakeShell } from './fake-shell';
import { flush, mount } from './render';

let updater: UpdaterValue;
function Probe() {
  updater = useUpdater();
  return null;
}

function handle(version: string, body: string | null = null, rid = 1): UpdateHandle {
  return { rid, currentVersion: '0.1.4', version, date: null, body, rawJson: { version } };
}

// The shell's update service: checks answer from `offer`, an installation waits for the test.
interface FakeService {
  offer: UpdateHandle | null | Error | string;
  installs: { args: { rid: number; onEvent: (event: DownloadEvent) => void }; done: Deferred<null> }[];
}

function installService(shell: FakeShell): FakeService {
  const service: FakeService = { offer: null, installs: [] };
  shell.answer = async (command, args) => {
    if (command === 'updater|check') {
      if (typeof service.offer === 'string') throw service.offer;
      return service.offer;
    }
    if (command === 'updater|download_and_install') {
      const done = deferred<null>();
      service.installs.push({ args: args as FakeService['installs'][number]['args'], done });
      return done.promise;
    }
    return null;
  };
  return service;
}

function checks(shell: FakeShell): number {
  return shell.commands().filter((command) => command === 'updater|check').length;
}

describe('update prompt', () => {
  let shell: FakeShell;
  let service: FakeService;
  let host: HTMLElement;
  let unmount: (() => void) | undefined;

  beforeEach(() => {
    vi.useFakeTimers({ now: new Date('2025-03-13T09:00:00Z'), toFake: ['setTimeout', 'setInterval', 'Date'] });
    localStorage.clear();
    localStorage.setItem('zm.locale', 'en');
    shell = installFakeShell('main');
    service = installService(shell);
  });
  afterEach(() => {
    unmount?.();
    unmount = undefined;
    removeShell();
    vi.useRealTimers();
  });

  async function start() {
    ({ host, unmount } = mount(
      makeFakeCore(),
      <>
        <Probe />
        <UpdateBanner />
        <UpdateLine />
        <UpdateStatus />
      </>,
    ));
    await advance(0);
  }
  async function advance(ms: number) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });
  }
  const banner = () => host.querySelector('.update-banner');
  const status = () => host.querySelector('p.update');
  const headline = () => banner()?.querySelector('.head')?.textContent;

  it('checks silently at start and every day, and offers a newer version in all three places', async () => {
    service.offer = handle('0.2.0', 'Fixes.\nMore.');
    await start();
    expect(checks(shell)).toBe(1);
    expect(updater.state).toEqual({ kind: 'available', version: '0.2.0', notes: 'Fixes.\nMore.' });
    expect(headline()).toBe('en:update.available{"version":"0.2.0"}');
    expect(banner()!.querySelector('.notes')!.textContent).toBe('Fixes.\nMore.');
    expect([...banner()!.querySelectorAll('button')].map((button) => [button.textContent, button.className])).toEqual([
      ['en:update.install', 'primary'],
      ['en:update.later', ''],
      ['en:update.skip', ''],
    ]);
    expect(host.querySelector('.update-line')!.textContent).toBe(
      'en:update.available{"version":"0.2.0"} en:update.install',
    );
    expect(status()!.querySelector('.new')!.textContent).toBe('en:update.available{"version":"0.2.0"} ');
    expect(status()!.querySelector('.linkish')!.textContent).toBe('en:update.check');

    service.offer = null;
    await advance(CHECK_PERIOD_MS);
    expect(checks(shell)).toBe(2);
    expect(updater.state.kind).toBe('idle');
    expect(banner()).toBeNull();
  });

  it('shows empty notes as none', async () => {
    service.offer = handle('0.2.0', '');
    await start();
    expect(updater.state).toEqual({ kind: 'available', version: '0.2.0', notes: null });
    expect(banner()!.querySelector('.notes')).toBeNull();
  });

  it('a user check shows checking, then "current" for 4 seconds, then the check button again', async () => {
    await start();
    const answer = deferred<null>();
    shell.answer = () => answer.promise;
    act(() => updater.check(false));
    expect(status()!.textContent).toBe('en:update.checking');
    await act(async () => answer.resolve(null));
    expect(status()!.textContent).toBe('en:update.current');
    expect(status()!.querySelector('.linkish')).toBeNull();
    await advance(3_999);
    expect(updater.state.kind).toBe('current');
    await advance(1);
    expect(updater.state.kind).toBe('idle');
    expect(status()!.querySelector('.linkish')!.textContent).toBe('en:update.check');
  });

  it('later snoozes silent checks for three days, then offers the version again', async () => {
    service.offer = handle('0.2.0');
    await start();
    act(() => updater.later());
    expect(Number(localStorage.getItem('zm.update.snoozedUntil'))).toBe(Date.now() + SNOOZE_MS);
    expect(updater.state.kind).toBe('idle');
    expect(shell.calls).toContainEqual({ kind: 'emit', event: 'update-dismissed', payload: null });
    await advance(CHECK_PERIOD_MS);
    await advance(CHECK_PERIOD_MS);
    expect(checks(shell)).toBe(3);
    expect(updater.state.kind).toBe('idle');
    await advance(CHECK_PERIOD_MS + 1);
    expect(checks(shell)).toBe(4);
    expect(updater.state.kind).toBe('available');
  });

  it('a skipped version is never offered by silent checks, a newer one is, and a user check offers it anyway', async () => {
    service.offer = handle('0.2.0');
    await start();
    act(() => updater.skip());
    expect(localStorage.getItem('zm.update.skipped')).toBe('0.2.0');
    for (let day = 0; day < 5; day++) await advance(CHECK_PERIOD_MS);
    expect(updater.state.kind).toBe('idle');

    act(() => updater.check(false));
    await advance(0);
    expect(updater.state).toEqual({ kind: 'available', version: '0.2.0', notes: null });

    service.offer = handle('0.3.0');
    act(() => updater.later());
    localStorage.removeItem('zm.update.snoozedUntil');
    await advance(CHECK_PERIOD_MS);
    expect(updater.state).toEqual({ kind: 'available', version: '0.3.0', notes: null });
  });

  it.each([
    ['absent', null, true],
    ['not a number', 'soon', true],
    ['in the past', String(Date.parse('2025-03-13T08:00:00Z')), true],
    ['in the future', String(Date.parse('2025-03-14T08:00:00Z')), false],
  ])('a snooze moment %s: offered %s', async (_name, stored, offered) => {
    if (stored !== null) localStorage.setItem('zm.update.snoozedUntil', stored);
    service.offer = handle('0.2.0');
    await start();
    expect(updater.state.kind).toBe(offered ? 'available' : 'idle');
  });

  it('a failed silent check changes nothing and shows nothing; a failed user check shows the catalog text', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    service.offer = handle('0.2.0');
    await start();
    service.offer = 'the update manifest could not be fetched: offline';
    await advance(CHECK_PERIOD_MS);
    expect(updater.state.kind).toBe('available');
    expect(warn).toHaveBeenCalledWith('update check failed', 'the update manifest could not be fetched: offline');

    act(() => updater.check(false));
    await advance(0);
    expect(updater.state.kind).toBe('failed');
    expect(status()!.querySelector('.warn')!.textContent).toBe('en:update.failed');
    expect(status()!.querySelector('.linkish')).toBeNull();
    expect(banner()).toBeNull();
    expect(host.textContent).not.toContain('offline');
  });

  it('downloads with progress, then offers the restart', async () => {
    service.offer = handle('0.2.0', null, 7);
    await start();
    act(() => updater.install());
    expect(headline()).toBe('en:update.downloading{"percent":0}');
    const { args, done } = service.installs[0];
    expect(args.rid).toBe(7);
    act(() => args.onEvent({ event: 'Started', data: { contentLength: 1000 } }));
    act(() => args.onEvent({ event: 'Progress', data: { chunkLength: 245 } }));
    expect(headline()).toBe('en:update.downloading{"percent":25}');
    act(() => args.onEvent({ event: 'Progress', data: { chunkLength: 500 } }));
    expect(updater.state).toEqual({ kind: 'downloading', percent: 75 });
    expect(host.querySelector('.update-line')).toBeNull();
    expect(status()).toBeNull();
    act(() => args.onEvent({ event: 'Progress', data: { chunkLength: 255 } }));
    act(() => args.onEvent({ event: 'Finished' }));
    await act(async () => done.resolve(null));
    expect(updater.state.kind).toBe('ready');
    expect(headline()).toBe('en:update.ready');
    const restart = banner()!.querySelector('button.primary') as HTMLButtonElement;
    expect(restart.textContent).toBe('en:update.relaunch');
    act(() => restart.click());
    expect(shell.commands()).toContain('process|restart');
  });

  it('without a Content-Length shows 0 % until the download finishes', async () => {
    service.offer = handle('0.2.0');
    await start();
    act(() => updater.install());
    const { args, done } = service.installs[0];
    act(() => args.onEvent({ event: 'Started', data: { contentLength: null } }));
    for (let i = 0; i < 5; i++) act(() => args.onEvent({ event: 'Progress', data: { chunkLength: 65536 } }));
    expect(headline()).toBe('en:update.downloading{"percent":0}');
    act(() => args.onEvent({ event: 'Finished' }));
    expect(updater.state.kind).toBe('ready');
    await act(async () => done.resolve(null));
    expect(updater.state.kind).toBe('ready');
  });

  it('a failed installation removes the banner and shows the catalog text in the status line', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    service.offer = handle('0.2.0');
    await start();
    act(() => updater.install());
    await act(async () => service.installs[0].done.reject('the signature was made with another key'));
    await advance(0);
    expect(warn).toHaveBeenCalledWith('update install failed', 'the signature was made with another key');
    expect(banner()).toBeNull();
    expect(status()!.textContent).toBe('en:update.failed');
  });

  it('a silent check leaves a running or finished installation alone', async () => {
    service.offer = handle('0.2.0');
    await start();
    act(() => updater.install());
    service.offer = null;
    await advance(CHECK_PERIOD_MS);
    expect(updater.state.kind).toBe('downloading');
    await act(async () => service.installs[0].done.resolve(null));
    service.offer = handle('0.2.0');
    await advance(CHECK_PERIOD_MS);
    expect(updater.state.kind).toBe('ready');
  });

  it('"update-dismissed" from the other window clears an offer and nothing else', async () => {
    service.offer = handle('0.2.0');
    await start();
    act(() => shell.deliver('update-dismissed', null));
    expect(updater.state.kind).toBe('idle');
    act(() => updater.check(false));
    await advance(0);
    act(() => updater.install());
    act(() => shell.deliver('update-dismissed', null));
    expect(updater.state.kind).toBe('downloading');
  });

  it('a user check that finds a version scrolls the banner into view', async () => {
    await start();
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView').mockImplementation(() => undefined);
    service.offer = handle('0.2.0');
    act(() => updater.check(false));
    await advance(0);
    expect(scrolled).toHaveBeenCalledTimes(1);
    expect(scrolled.mock.contexts[0]).toBe(banner());
    expect(scrolled).toHaveBeenCalledWith({ behavior: 'smooth', block: 'start' });
  });

  it('an installation the package manager owns says so and offers no check', async () => {
    service.offer = 'updates come from the package manager';
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await start();
    expect(updater.state.kind).toBe('managed');
    expect(status()!.textContent).toBe('en:update.packageManager');
    expect(banner()).toBeNull();
    expect(warn).not.toHaveBeenCalled();
  });

  it('install, later and skip without a check result do nothing to the service', async () => {
    await start();
    act(() => updater.install());
    act(() => updater.skip());
    expect(service.installs).toHaveLength(0);
    expect(localStorage.getItem('zm.update.skipped')).toBeNull();
  });
});

describe('update prompt outside the shell', () => {
  it('checks nothing, and neither the banner nor the status line shows', async () => {
    removeShell();
    const { host, unmount } = mount(
      makeFakeCore(),
      <>
        <Probe />
        <UpdateBanner />
        <UpdateStatus />
      </>,
    );
    await flush();
    act(() => updater.check(false));
    act(() => updater.install());
    await flush();
    expect(updater.state.kind).toBe('idle');
    expect(host.innerHTML).toBe('');
    unmount();
  });
});

describe('download percent', () => {
  it.each([
    [0, 1000, 0],
    [5, 1000, 1], // halves up
    [4, 1000, 0],
    [995, 1000, 100],
    [1000, 1000, 100],
    [2000, 1000, 100],
    [500, 0, 0],
    [500, Number.NaN, 0],
  ])('%d of %d bytes is %d %%', (received, total, percent) => {
    expect(downloadPercent(received, total)).toBe(percent);
  });
});
