// The invitation to flag odd words, in a translation nobody has read through yet; with the share
// translated while the catalog still lacks texts.
import { useCore } from '../core-context';
import { useLocale } from '../locale';

// The whole percentage, halves up, from whole key counts: a share such as 57/200 is exactly 28.5 %,
// which multiplying a binary fraction by 100 can make 28.499… and round down.
export function translatedPercent(expected: number, missing: number): number {
  if (expected <= 0) return 100;
  const present = expected - missing;
  return Math.floor((200 * present + expected) / (2 * expected));
}

export function DraftNotice() {
  const core = useCore();
  const { locale, t } = useLocale();
  const language = core.languages().find((candidate) => candidate.code === locale);
  if (!language?.draft) return null;
  const missing = core.missingKeys(locale).length;
  const coverage =
    missing > 0 ? t.t('app.draftCoverage', { percent: translatedPercent(core.expectedKeys(locale).length, missing) }) : '';
  return <div class="draft-bar">{coverage ? `${t.t('app.draftNotice')} ${coverage}` : t.t('app.draftNotice')}</div>;
}
