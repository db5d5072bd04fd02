// The language of the page, chosen from the languages in the order of the core's table. An option
// of a translation nobody has read through yet carries the draft word in the current language.
import type { LanguageCode } from '../../core/core';
import { useCore } from '../core-context';
import { useLocale } from '../locale';

export function LanguageRow() {
  const core = useCore();
  const { locale, t, choose } = useLocale();
  const badge = t.t('app.draftBadge');
  return (
    <div class="lang">
      <label for="zm-lang">{t.t('app.language')}</label>
      <select
        id="zm-lang"
        value={locale}
        onChange={(event) => {
          const code = (event.currentTarget as HTMLSelectElement).value;
          if (core.isSupportedLocale(code) && code !== locale) choose(code as LanguageCode);
        }}
      >
        {core.languages().map((language) => (
          <option key={language.code} value={language.code} selected={language.code === locale}>
            {language.draft ? `${language.native} · ${badge}` : language.native}
          </option>
        ))}
      </select>
    </div>
  );
}
