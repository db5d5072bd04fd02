// The first words a new user reads in the main window, until they dismiss them for good.
import { useState } from 'preact/hooks';
import { pure } from '../components/pure';
import { useLocale } from '../locale';
import { readStored, writeStored } from '../storage';

export const WELCOMED_KEY = 'zm.welcomed';

export const WelcomeCard = pure(function WelcomeCard() {
  const { t } = useLocale();
  const [shown, setShown] = useState(() => readStored(WELCOMED_KEY) !== 'yes');
  if (!shown) return null;
  return (
    <section class="welcome">
      <h2 class="serif">{t.t('welcome.title')}</h2>
      <p>{t.t('welcome.body')}</p>
      <p>{t.t('tray.legend')}</p>
      <button
        type="button"
        class="pill"
        onClick={() => {
          writeStored(WELCOMED_KEY, 'yes');
          setShown(false);
        }}
      >
        {t.t('welcome.gotIt')}
      </button>
    </section>
  );
});
