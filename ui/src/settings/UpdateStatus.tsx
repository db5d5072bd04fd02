// The settings area's last line: the state of the update service (checking, up to date, a new
// version, or what kept it from looking), and a check on request. While a download runs or a
// restart waits the main window's banner says it, so the line stays away.
import { isInShell } from '../bridge';
import { useUpdater } from '../updater';

export function UpdateStatus() {
  const { state, t, check } = useUpdater();
  if (!isInShell()) return null;
  const offerCheck = state.kind === 'idle' || state.kind === 'available';
  let said;
  switch (state.kind) {
    case 'checking':
      said = t.t('update.checking');
      break;
    case 'current':
      said = t.t('update.current');
      break;
    case 'failed':
      said = <span class="warn">{t.t('update.failed')}</span>;
      break;
    case 'managed':
      said = t.t('update.packageManager');
      break;
    case 'available':
      said = <span class="new">{t.t('update.available', { version: state.version })} </span>;
      break;
    case 'downloading':
    case 'ready':
      return null;
  }
  return (
    <p class="update">
      {said}
      {offerCheck && (
        <button type="button" class="linkish" onClick={() => check(false)}>
          {t.t('update.check')}
        </button>
      )}
    </p>
  );
}
