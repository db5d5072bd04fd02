// The main window's offer of a new version, its download and its restart; nothing in other states.
import { useEffect, useRef } from 'preact/hooks';
import { SHOW_UPDATE, useUpdater } from '../updater';

export function UpdateBanner() {
  const { state, t, install, later, skip, relaunch } = useUpdater();
  const banner = useRef<HTMLDivElement>(null);
  // The notice may come before the banner is drawn; the first drawing after it scrolls then.
  const scrollWanted = useRef(false);
  const scrollIfWanted = () => {
    if (!scrollWanted.current) return;
    scrollWanted.current = false;
    banner.current?.scrollIntoView({ behavior: 'smooth', block: 'start' });
  };

  useEffect(() => {
    const show = () => {
      scrollWanted.current = true;
      if (banner.current) scrollIfWanted();
    };
    window.addEventListener(SHOW_UPDATE, show);
    return () => window.removeEventListener(SHOW_UPDATE, show);
  }, []);
  useEffect(scrollIfWanted);

  let content;
  switch (state.kind) {
    case 'available':
      content = (
        <>
          <h2 class="head">{t.t('update.available', { version: state.version })}</h2>
          {state.notes && <p class="notes">{state.notes}</p>}
          <div class="actions">
            <button type="button" class="primary" onClick={install}>
              {t.t('update.install')}
            </button>
            <button type="button" onClick={later}>
              {t.t('update.later')}
            </button>
            <button type="button" onClick={skip}>
              {t.t('update.skip')}
            </button>
          </div>
        </>
      );
      break;
    case 'downloading':
      content = <h2 class="head">{t.t('update.downloading', { percent: state.percent })}</h2>;
      break;
    case 'ready':
      content = (
        <>
          <h2 class="head">{t.t('update.ready')}</h2>
          <div class="actions">
            <button type="button" class="primary" onClick={relaunch}>
              {t.t('update.relaunch')}
            </button>
          </div>
        </>
      );
      break;
    default:
      return null;
  }
  return (
    <div class="update-banner" ref={banner}>
      {content}
    </div>
  );
}
