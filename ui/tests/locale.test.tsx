import { render } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import { useLayoutEffect } from 'preact/hooks';
import { useLocale, type LocaleValue } from '../src/locale';
import { useUpdater } from '../src/updater';
import { makeFakeCore } from './fake-core';
import { installFakeShell, removeShell, type FakeShell } from './fake-shell';
import { flush, mount } from './render';

let seen: LocaleValue;
function Probe() {
  seen = useLocale();
  return <span>{seen.t.t('today.label')}</span>;
}

describe('language holder', () => {
  let unmount: (() => void) | undefined;
  beforeEach(() => {
    localStorage.clear();
    document.documentElement.lang = 'uk';
  });
  afterEach(() => {
    unmount?.();
    unmount = undefined;
    removeShell();
    vi.unstubAllGlobals();
  });

  it.each([
    ['useLocale', () => useLocale(), 'useLocale outside LocaleProvider'],
    ['useUpdater', () => useUpdater(), 'useUpdater outside UpdaterProvider'],
  ])('%s without its provider fails with its error text', (_name, hook, message) => {
    function Lonely() {
      hook();
      return null;
    }
    expect(() => render(<Lonely />, document.createElement('div'))).toThrow(message);
  });

  it.each([
    // stored, preferred languages, language at start
    ['en', ['de-DE'], 'en'],
    ['pt', ['de-AT', 'en'], 'de'],
    [null, ['pt-BR'], 'uk'],
  ])('starts with the stored %s, else the preferred %j: %s', (stored, preferred, expected) => {
    if (stored) localStorage.setItem('zm.locale', stored);
    vi.stubGlobal('navigator', { languages: preferred, language: preferred[0] });
    ({ unmount } = mount(makeFakeCore(), <Probe />));
    expect(seen.locale).toBe(expected);
    expect(document.documentElement.lang).toBe(expected);
  });

  it('marks the document language before the view is laid out, and writes it only when it changes', async () => {
    localStorage.setItem('zm.locale', 'fr');
    const replaced: (string | null)[] = [];
    const observer = new MutationObserver((records) => replaced.push(...records.map((record) => record.oldValue)));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['lang'], attributeOldValue: true });
    let langAtLayout = '';
    function View() {
      useLayoutEffect(() => {
        langAtLayout = document.documentElement.lang;
      }, []);
      return <Probe />;
    }
    ({ unmount } = mount(makeFakeCore(), <View />));
    await flush();
    // Each write of the language restyles the whole view, so one write, made before the view's own
    // layout step (where the list measures its rows), and none for an unchanged language.
    expect(langAtLayout).toBe('fr');
    act(() => seen.choose('de'));
    await flush();
    observer.disconnect();
    expect(replaced).toEqual(['uk', 'fr']);
    expect(document.documentElement.lang).toBe('de');
  });

  it('choose stores, switches, sets the document language and tells every window', async () => {
    const shell: FakeShell = installFakeShell('main');
    let host: HTMLElement;
    ({ unmount, host } = mount(makeFakeCore(), <Probe />));
    act(() => seen.choose('fr'));
    await flush();
    expect(localStorage.getItem('zm.locale')).toBe('fr');
    expect(document.documentElement.lang).toBe('fr');
    expect(host.textContent).toBe('fr:today.label');
    expect(shell.calls).toContainEqual({ kind: 'emit', event: 'locale-changed', payload: 'fr' });
  });

  it('choose refuses a code it cannot show, keeping the stored one', () => {
    localStorage.setItem('zm.locale', 'de');
    ({ unmount } = mount(makeFakeCore(), <Probe />));
    expect(() => seen.choose('pt' as never)).toThrow('not a supported language code: pt');
    expect(localStorage.getItem('zm.locale')).toBe('de');
    expect(seen.locale).toBe('de');
  });

  it('follows "locale-changed" from another window and ignores what is not a language', async () => {
    const shell = installFakeShell('panel');
    ({ unmount } = mount(makeFakeCore(), <Probe />));
    await flush();
    act(() => shell.deliver('locale-changed', 'ru'));
    await flush();
    expect(seen.locale).toBe('ru');
    expect(localStorage.getItem('zm.locale')).toBe('ru');
    for (const payload of ['xx', 42, null, { code: 'en' }]) {
      act(() => shell.deliver('locale-changed', payload));
      await flush();
    }
    expect(seen.locale).toBe('ru');
    expect(localStorage.getItem('zm.locale')).toBe('ru');
    expect(shell.calls.filter((c) => c.kind === 'emit')).toEqual([]);
  });

  it('outside the shell a choice still switches this window', () => {
    ({ unmount } = mount(makeFakeCore(), <Probe />));
    act(() => seen.choose('es'));
    expect(seen.locale).toBe('es');
  });
});
