// A text a reader of a translation can flag as odd. In the reference language there is nothing to
// compare with, so the text stands alone.
import type { ComponentChildren } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { useCore } from '../core-context';
import { useLocale } from '../locale';
import { addReport, type ReportScreen } from '../reports';

const FLAGGED_MARK_MS = 1_600;

interface Props {
  // The catalog key of the text as drawn.
  textKey: string;
  screen: ReportScreen;
  children: ComponentChildren;
}

export function Reportable({ textKey, screen, children }: Props) {
  const core = useCore();
  const { locale, t } = useLocale();
  const [flaggedAt, setFlaggedAt] = useState(0);

  useEffect(() => {
    if (flaggedAt === 0) return undefined;
    const timer = setTimeout(() => setFlaggedAt(0), FLAGGED_MARK_MS);
    return () => clearTimeout(timer);
  }, [flaggedAt]);

  if (locale === core.referenceLocale) return <>{children}</>;

  // The flag sits inside rows and cells that open a day; the press is the flag's alone.
  const flag = (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
    addReport({
      key: textKey,
      locale,
      screen,
      shown: t.t(textKey),
      reference: core.referenceText(textKey),
      at: new Date().toISOString(),
    });
    setFlaggedAt(Date.now());
  };

  const label = t.t('report.flag');
  // Not a <button>: the texts it follows often sit inside one already. The mark is drawn by the
  // style sheet from data-mark, so it never joins the text it follows (a title read or copied
  // stays the title).
  return (
    <span class="reportable">
      {children}
      <span
        class="report-btn"
        data-mark={flaggedAt !== 0 ? '✓' : '⚑'}
        role="button"
        tabIndex={0}
        title={label}
        aria-label={label}
        onClick={flag}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ') flag(event);
        }}
      />
    </span>
  );
}
