// The language of this window. Each window holds its own; a choice made in one reaches the other
// through the "locale-changed" event and through the stored preference.
import { createContext, type ComponentChildren } from 'preact';
import { useCallback, useContext, useEffect, useLayoutEffect, useMemo, useState } from 'preact/hooks';
import type { LanguageCode, Translator } from '../core/core';
import { broadcast, listen } from './bridge';
import { useCore } from './core-context';
import { readStored, writeStored } from './storage';

export const LOCALE_KEY = 'zm.locale';
export const LOCALE_CHANGED = 'locale-changed';

export interface LocaleValue {
  locale: LanguageCode;
  t: Translator;
  choose(code: LanguageCode): void;
}

const LocaleContext = createContext<LocaleValue | null>(null);

export function preferredLanguages(): readonly string[] {
  if (typeof navigator === 'undefined') return [];
  if (navigator.languages && navigator.languages.length > 0) return navigator.languages;
  return navigator.language ? [navigator.language] : [];
}

// The document's language is part of every element's style (its fonts): each write of it, even of
// the same value, has the whole view styled and laid out again. So it is written only when it
// changes, and the first time before the view enters the document, not after its first layout.
function markLanguage(code: LanguageCode): void {
  if (document.documentElement.lang !== code) document.documentElement.lang = code;
}

export function LocaleProvider({ children }: { children: ComponentChildren }) {
  const core = useCore();
  const [locale, setLocale] = useState<LanguageCode>(() => {
    const initial = core.initialLocale(readStored(LOCALE_KEY), preferredLanguages());
    markLanguage(initial);
    return initial;
  });

  useLayoutEffect(() => markLanguage(locale), [locale]);

  const apply = useCallback((code: LanguageCode) => {
    writeStored(LOCALE_KEY, code);
    setLocale(code);
  }, []);

  const choose = useCallback(
    (code: LanguageCode) => {
      // Refused before anything is stored: a bad code would otherwise be kept and ignored at every
      // later start.
      if (!core.isSupportedLocale(code)) throw new Error(`not a supported language code: ${String(code)}`);
      apply(code);
      broadcast(LOCALE_CHANGED, code);
    },
    [core, apply],
  );

  useEffect(
    () =>
      listen(LOCALE_CHANGED, (payload) => {
        if (core.isSupportedLocale(payload)) apply(payload);
      }),
    [core, apply],
  );

  const t = useMemo(() => core.makeTranslator(locale), [core, locale]);
  const value = useMemo<LocaleValue>(() => ({ locale, t, choose }), [locale, t, choose]);
  return <LocaleContext.Provider value={value}>{children}</LocaleContext.Provider>;
}

export function useLocale(): LocaleValue {
  const value = useContext(LocaleContext);
  if (!value) throw new Error('useLocale outside LocaleProvider');
  return value;
}
