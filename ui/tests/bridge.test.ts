import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { broadcast, call, isInShell, listen, send, windowLabel } from '../src/bridge';
import { deferred, installFakeShell, removeShell, type FakeShell } from './fake-shell';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('outside the shell', () => {
  beforeEach(removeShell);

  it('skips every command and event, answers null and says "main"', async () => {
    const warn = vi.spyOn(console, 'warn');
    const handler = vi.fn();
    expect(isInShell()).toBe(false);
    send('hide_panel');
    broadcast('open-day', '2025-03-14');
    expect(await call('autostart_enabled')).toBeNull();
    const stop = listen('locale-changed', handler);
    stop();
    stop();
    expect(windowLabel()).toBe('main');
    expect(handler).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it('treats a bridge without invoke as absent', () => {
    (window as unknown as { zenmoraShell: unknown }).zenmoraShell = { label: 'panel' };
    expect(isInShell()).toBe(false);
    expect(windowLabel()).toBe('main');
  });
});

describe('inside the shell', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell('panel');
  });
  afterEach(removeShell);

  it('reads the window label, "main" when the shell gives none', () => {
    expect(isInShell()).toBe(true);
    expect(windowLabel()).toBe('panel');
    for (const label of ['', undefined, 7]) {
      (shell as { label: unknown }).label = label;
      expect(windowLabel()).toBe('main');
    }
  });

  it('send passes the arguments, {} when none, and does not wait', async () => {
    const answer = deferred<unknown>();
    shell.answer = () => answer.promise;
    expect(send('set_tray_title', { title: '15 · Chotrul' })).toBeUndefined();
    send('hide_panel');
    expect(shell.calls).toEqual([
      { kind: 'invoke', command: 'set_tray_title', args: { title: '15 · Chotrul' } },
      { kind: 'invoke', command: 'hide_panel', args: {} },
    ]);
    answer.resolve(null);
  });

  it.each([
    ['a rejected command', () => Promise.reject('command "hide_panel" not found')],
    [
      'a bridge that throws',
      () => {
        throw 'command "hide_panel" not found';
      },
    ],
  ])('send logs "<command> failed" with the error for %s', async (_name, answer) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    shell.answer = answer as FakeShell['answer'];
    send('hide_panel');
    await settle();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith('hide_panel failed', 'command "hide_panel" not found');
  });

  it('call gives the answer, or null with the same warning on failure', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    shell.answer = async (command) => command === 'autostart_enabled';
    expect(await call('autostart_enabled')).toBe(true);
    expect(await call('set_autostart', { enabled: false })).toBe(false);
    expect(warn).not.toHaveBeenCalled();

    shell.answer = () => Promise.reject('invalid argument "enabled" for command "set_autostart": expected a boolean');
    expect(await call('set_autostart', { enabled: 'yes' })).toBeNull();
    expect(warn).toHaveBeenCalledWith(
      'set_autostart failed',
      'invalid argument "enabled" for command "set_autostart": expected a boolean',
    );
  });

  it('broadcast emits to every window and swallows failures', async () => {
    const warn = vi.spyOn(console, 'warn');
    broadcast('open-day', '2025-03-14');
    expect(shell.calls).toEqual([{ kind: 'emit', event: 'open-day', payload: '2025-03-14' }]);
    shell.emit = () => Promise.reject('invalid event name "bad name"');
    broadcast('bad name', null);
    shell.emit = () => {
      throw 'no bridge';
    };
    broadcast('open-day', '2025-03-14');
    await settle();
    expect(warn).not.toHaveBeenCalled();
  });

  it('listen hands payloads to the handler until unsubscribed', async () => {
    const handler = vi.fn();
    const stop = listen('locale-changed', handler);
    await settle();
    shell.deliver('locale-changed', 'en');
    expect(handler).toHaveBeenCalledWith('en');
    stop();
    shell.deliver('locale-changed', 'de');
    expect(handler).toHaveBeenCalledTimes(1);
    expect(shell.calls.filter((c) => c.kind === 'unlisten')).toHaveLength(1);
  });

  it('an unsubscribe before the registration completes removes it the moment it completes', async () => {
    const registration = deferred<void>();
    shell.registration = registration.promise;
    const handler = vi.fn();
    const stop = listen('open-day', handler);
    stop();
    expect(shell.calls.filter((c) => c.kind === 'unlisten')).toHaveLength(0);
    registration.resolve();
    await settle();
    expect(shell.calls.filter((c) => c.kind === 'unlisten')).toEqual([{ kind: 'unlisten', event: 'open-day' }]);
    shell.deliver('open-day', '2025-03-14');
    expect(handler).not.toHaveBeenCalled();
  });

  it('a handler unsubscribed while the shell still delivers is never called', async () => {
    const handler = vi.fn();
    let late: ((payload: unknown) => void) | undefined;
    shell.listen = async (_event, own) => {
      late = own;
      return () => undefined;
    };
    const stop = listen('open-day', handler);
    await settle();
    stop();
    late?.('2025-03-14');
    expect(handler).not.toHaveBeenCalled();
  });

  it('a refused registration is ignored', async () => {
    const warn = vi.spyOn(console, 'warn');
    shell.listen = () => Promise.reject('invalid event name "a b"');
    const stop = listen('a b', vi.fn());
    await settle();
    stop();
    expect(warn).not.toHaveBeenCalled();
  });
});
