import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import { TODAY_CHECK_MS } from '../src/clock';
import { useTitleKeeper } from '../src/title';
import { makeFakeCore, type FakeCore } from './fake-core';
import { installFakeShell, removeShell, type FakeShell } from './fake-shell';
import { flush, mount } from './render';

function Keeper() {
  useTitleKeeper();
  return null;
}

describe('title keeper', () => {
  let core: FakeCore;
  let shell: FakeShell;
  let unmount: () => void;

  const sent = () =>
    shell.calls.flatMap((c) =>
      c.kind === 'invoke' && c.command === 'set_tray_title' ? [c.args as { title: string; tooltip?: string }] : [],
    );
  const titles = () => sent().map(({ title }) => ({ title }));
  // The fake core names each operation with its arguments; the line is the catalog's pattern.
  const dateLine = (locale: string, iso: string) =>
    `${locale}:bot.digest.weekdayDate${JSON.stringify({
      weekday: `weekdayLong(${locale},5)`,
      date: `formatDate(${locale},"${iso}",{"year":true})`,
    })}`;

  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    localStorage.setItem('zm.locale', 'uk');
    core = makeFakeCore('2025-03-13');
    shell = installFakeShell('panel');
    ({ unmount } = mount(core, <Keeper />));
    await flush();
  });

  afterEach(() => {
    unmount();
    removeShell();
    localStorage.clear();
    vi.useRealTimers();
  });

  it('sends today\'s title once after the first drawing', () => {
    expect(titles()).toEqual([{ title: 'uk:title-of-2025-03-13' }]);
  });

  it('sends again in the new language when the language changes', async () => {
    act(() => shell.deliver('locale-changed', 'en'));
    await flush();
    expect(titles().at(-1)).toEqual({ title: 'en:title-of-2025-03-13' });
    expect(titles()).toHaveLength(2);
  });

  it('sends the tooltip\'s date line with every title, in the window\'s language and for the new day', async () => {
    expect(sent()[0].tooltip).toBe(dateLine('uk', '2025-03-13'));
    act(() => shell.deliver('locale-changed', 'de'));
    await flush();
    expect(sent().at(-1)?.tooltip).toBe(dateLine('de', '2025-03-13'));
    core.today = '2025-03-14';
    act(() => void vi.advanceTimersByTime(TODAY_CHECK_MS));
    await flush();
    expect(sent().at(-1)?.tooltip).toBe(dateLine('de', '2025-03-14'));
  });

  it.each([
    ['the 60-second tick', () => vi.advanceTimersByTime(TODAY_CHECK_MS)],
    ['focus', () => window.dispatchEvent(new Event('focus'))],
    ['a visibility change', () => document.dispatchEvent(new Event('visibilitychange'))],
  ])('sends the new day\'s title when %s finds a new date', async (_name, trigger) => {
    core.today = '2025-03-14';
    act(() => {
      trigger();
    });
    await flush();
    expect(titles()).toEqual([{ title: 'uk:title-of-2025-03-13' }, { title: 'uk:title-of-2025-03-14' }]);
  });

  it('stays quiet while the date holds', async () => {
    act(() => {
      vi.advanceTimersByTime(3 * TODAY_CHECK_MS);
      window.dispatchEvent(new Event('focus'));
    });
    await flush();
    expect(titles()).toHaveLength(1);
  });

  it('sends even an unchanged text again on a trigger', async () => {
    core.trayTitle = () => '12';
    act(() => shell.deliver('locale-changed', 'de'));
    await flush();
    act(() => shell.deliver('locale-changed', 'fr'));
    await flush();
    expect(titles().slice(1)).toEqual([{ title: '12' }, { title: '12' }]);
  });
});
