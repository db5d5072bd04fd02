// "Save as calendar file", offered where the build names no feed publisher: the core makes the
// chosen feed in the window's language, the shell writes it into the download folder and the
// system's calendar application opens it. Only inside the shell: a plain browser has nowhere to
// save it through.
import { useState } from 'preact/hooks';
import { call, isInShell } from '../bridge';
import { useCore } from '../core-context';
import type { Feed } from '../feed';
import { useLocale } from '../locale';

export const SAVE_CALENDAR_FILE = 'save_calendar_file';

export function SaveFeedFile({ feed }: { feed: Feed }) {
  const core = useCore();
  const { locale, t } = useLocale();
  const [state, setState] = useState<'ready' | 'saving' | 'failed'>('ready');
  if (!isInShell()) return null;

  const save = async () => {
    setState('saving');
    let saved = false;
    try {
      const text = core.calendarFeed({ kind: feed, locale });
      // The shell answers true; a failed call arrives as null and is already in the log.
      saved = (await call<boolean>(SAVE_CALENDAR_FILE, { kind: feed, text })) === true;
    } catch (error) {
      console.warn(`${SAVE_CALENDAR_FILE} failed`, error);
    }
    setState(saved ? 'ready' : 'failed');
  };

  return (
    <>
      <button type="button" class="pill" disabled={state === 'saving'} onClick={save}>
        {t.t('subscribe.saveFile')}
      </button>
      {state === 'failed' && <span class="warn">{t.t('subscribe.saveFailed')}</span>}
    </>
  );
}
