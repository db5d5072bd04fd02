// How many translation reports this computer holds, with copy and clear. Read when the settings
// area is made and again on every change made in this window.
import { useEffect, useState } from 'preact/hooks';
import { copyText } from '../clipboard';
import { useCore } from '../core-context';
import { useLocale } from '../locale';
import { clearReports, exportReports, readReports, REPORTS_CHANGED } from '../reports';

const COPIED_MARK_MS = 1_800;

export function ReportsLine() {
  const core = useCore();
  const { t } = useLocale();
  const [reports, setReports] = useState(readReports);
  const [copiedAt, setCopiedAt] = useState(0);

  useEffect(() => {
    const reread = () => setReports(readReports());
    window.addEventListener(REPORTS_CHANGED, reread);
    return () => window.removeEventListener(REPORTS_CHANGED, reread);
  }, []);

  useEffect(() => {
    if (copiedAt === 0) return undefined;
    const timer = setTimeout(() => setCopiedAt(0), COPIED_MARK_MS);
    return () => clearTimeout(timer);
  }, [copiedAt]);

  if (reports.length === 0) return null;
  return (
    <p class="reports">
      {t.plural('app.reportsHeld', reports.length)}{' '}
      <button
        type="button"
        class="copy"
        onClick={async () => {
          if (await copyText(exportReports(readReports(), core.languages()))) setCopiedAt(Date.now());
        }}
      >
        {copiedAt !== 0 ? t.t('app.reportsCopied') : t.t('app.copyReports')}
      </button>
      {' · '}
      <button type="button" class="clear" onClick={clearReports}>
        {t.t('app.clearReports')}
      </button>
    </p>
  );
}
