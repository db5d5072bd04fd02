// What the calendar is and where its knowledge comes from, as plain text.
import { useLocale } from '../locale';

export function About() {
  const { t } = useLocale();
  const run = (...keys: string[]) => keys.map((key) => t.t(key)).join('');
  return (
    <div class="about">
      <p>{t.t('about.p1')}</p>
      <p>{t.t('about.p2')}</p>
      <p>{run('about.haircutBefore', 'about.haircutLink', 'about.haircutAfter')}</p>
      <p>
        {run(
          'about.sourcesBefore',
          'about.sourcesWiki',
          'about.sourcesMiddle',
          'about.sourcesLicence',
          'about.sourcesLibraryBefore',
          'about.sourcesLibrary',
          'about.sourcesLibraryAfter',
        )}
      </p>
      <p>{t.t('app.offline')}</p>
    </div>
  );
}
