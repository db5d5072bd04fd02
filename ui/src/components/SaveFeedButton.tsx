// "Save as calendar file", for the settings' feed block when no publisher's address is set: the
// core makes the chosen feed in the window's language, the shell writes it into the download
// folder and the desktop's calendar application opens it. Only inside the shell: a plain browser
// has nowhere to save it through.
import { useState } from 'preact/hooks';
import type { ObservanceFilter } from '../../core/core';
import { call, isInShell } from '../bridge';
import { useCore } from '../core-context';
import { useLocale } from '../locale';

export const SAVE_CALENDAR_FILE = 'save_calendar_file';

export function SaveFeedButton({ kind }: { kind: ObservanceFilter }) {
  const core = useCore();
  const { locale, t } = useLocale();
  const [state, setState] = useState<'ready' | 'saving' | 'failed'>('ready');
  if (!isInShell()) return null;

  const save = async () => {
    setState('saving');
    let saved = false;
    try {
      const text = core.calendarFeed({ kind, locale });
      // The shell answers true; a failed call arrives as null and is already in the log.
      saved = (await call<boolean>(SAVE_CALENDAR_FILE, { kind, text })) === true;
    } catch (error) {
      console.warn(`${SAVE_CALENDAR_FILE} failed`, error);
    }
    setState(saved ? 'ready' : 'failed');
  };

  return (
    <>
      <button type="button" class="save-feed" disabled={state === 'saving'} onClick={save}>
        {t.t('subscribe.saveFile')}
      </button>
      {state === 'failed' && <span class="warn">{t.t('subscribe.saveFailed')}</span>}
    </>
  );
}
