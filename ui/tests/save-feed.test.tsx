import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import type { ObservanceFilter } from '../core/core';
import { SaveFeedButton } from '../src/components/SaveFeedButton';
import { makeFakeCore, type FakeCore } from './fake-core';
import { deferred, installFakeShell, removeShell, type FakeShell } from './fake-shell';
import { flush, mount } from './render';

describe('save as calendar file', () => {
  let unmount: (() => void) | undefined;
  let core: FakeCore;
  let shell: FakeShell;

  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem('zm.locale', 'en');
    core = makeFakeCore();
    shell = installFakeShell('main');
  });
  afterEach(() => {
    unmount?.();
    unmount = undefined;
    removeShell();
    vi.restoreAllMocks();
  });

  function button(kind: ObservanceFilter = 'tsog') {
    const mounted = mount(core, <SaveFeedButton kind={kind} />);
    unmount = mounted.unmount;
    return mounted.host;
  }

  async function press(host: HTMLElement) {
    act(() => host.querySelector('button')!.click());
    await flush();
  }

  it('is not drawn outside the shell', () => {
    removeShell();
    expect(button().innerHTML).toBe('');
  });

  it.each(['all', 'tsog', 'festivals'] as const)(
    'hands the shell the %s feed the core made in the window language',
    async (kind) => {
      shell.answer = async () => true;
      const host = button(kind);
      expect(host.querySelector('button')!.textContent).toBe('en:subscribe.saveFile');
      await press(host);
      expect(shell.calls.filter((call) => call.kind === 'invoke')).toEqual([
        {
          kind: 'invoke',
          command: 'save_calendar_file',
          args: { kind, text: `BEGIN:VCALENDAR\r\nX-WR-CALNAME:en:feed.${kind}\r\nEND:VCALENDAR\r\n` },
        },
      ]);
      expect(host.querySelector('.warn')).toBeNull();
    },
  );

  it('waits for the shell, pressed once', async () => {
    const answer = deferred<unknown>();
    shell.answer = () => answer.promise;
    const host = button();
    await press(host);
    expect(host.querySelector('button')!.disabled).toBe(true);
    answer.resolve(true);
    await flush();
    expect(host.querySelector('button')!.disabled).toBe(false);
    expect(shell.commands()).toEqual(['save_calendar_file']);
  });

  it.each([
    ['the shell refuses', () => (shell.answer = async () => Promise.reject(new Error('there is no download folder')))],
    [
      'the core cannot make the feed',
      () =>
        (core.calendarFeed = () => {
          throw new Error('today lies outside the years the calendar covers');
        }),
    ],
  ])('says so when %s, logs why, and may be pressed again', async (_case, arrange) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    arrange();
    const host = button();
    await press(host);
    expect(host.querySelector('.warn')!.textContent).toBe('en:subscribe.saveFailed');
    expect(warn).toHaveBeenCalled();
    expect(host.querySelector('button')!.disabled).toBe(false);

    shell.answer = async () => true;
    core.calendarFeed = ({ kind, locale }) => `BEGIN:VCALENDAR\r\nX:${locale}${kind}\r\nEND:VCALENDAR\r\n`;
    await press(host);
    expect(host.querySelector('.warn')).toBeNull();
  });

  it('takes only true for saved', async () => {
    shell.answer = async () => null;
    const host = button();
    await press(host);
    expect(host.querySelector('.warn')!.textContent).toBe('en:subscribe.saveFailed');
  });
});
