// The panel's one-line offer of a new version; present only while one is offered.
import { useUpdater } from '../updater';

export function UpdateLine() {
  const { state, t, install } = useUpdater();
  if (state.kind !== 'available') return null;
  return (
    <button type="button" class="update-line" onClick={install}>
      {t.t('update.available', { version: state.version })} <span class="go">{t.t('update.install')}</span>
    </button>
  );
}
