import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import type { ObservanceFilter } from '../core/core';
import { FeedBlock } from '../src/settings/FeedBlock';
import { SaveFeedFile } from '../src/settings/SaveFeedFile';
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
    const mounted = mount(core, <SaveFeedFile feed={kind} />);
    unmount = mounted.unmount;
    return mounted.host;
  }

  // The shell's invokes, the update holder's silent check at start aside.
  const invokes = () => shell.calls.filter((call) => call.kind === 'invoke' && call.command !== 'updater|check');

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
      expect(invokes()).toEqual([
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
    expect(invokes().map((call) => call.kind === 'invoke' && call.command)).toEqual(['save_calendar_file']);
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

  it('stands in the feed block for the subscription buttons when the build names no publisher', async () => {
    shell.answer = async () => true;
    const mounted = mount(core, <FeedBlock />);
    unmount = mounted.unmount;
    const block = mounted.host.querySelector('.settings-block.feed')!;
    expect([...block.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['en:subscribe.saveFile']);
    const select = block.querySelector('select')!;
    act(() => {
      select.value = 'festivals';
      select.dispatchEvent(new Event('change'));
    });
    await press(mounted.host);
    expect(invokes().map((call) => call.kind === 'invoke' && (call.args as { kind: string }).kind)).toEqual(['festivals']);
  });

  it('is not offered beside a publisher', () => {
    (shell as { feedBase?: string }).feedBase = 'https://calendar.example.org';
    const mounted = mount(core, <FeedBlock />);
    unmount = mounted.unmount;
    const texts = [...mounted.host.querySelectorAll('button')].map((b) => b.textContent);
    expect(texts).toEqual(['en:subscribe.apple', 'en:subscribe.google', 'en:subscribe.copy']);
  });

  it('takes only true for saved', async () => {
    shell.answer = async () => null;
    const host = button();
    await press(host);
    expect(host.querySelector('.warn')!.textContent).toBe('en:subscribe.saveFailed');
  });
});
