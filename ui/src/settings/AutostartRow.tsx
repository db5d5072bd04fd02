// Start at login, as the shell's start-at-login service reports it. Outside the shell (or when the
// shell cannot say) the state stays undetermined and the row is left out.
import { useEffect, useRef, useState } from 'preact/hooks';
import { call, send } from '../bridge';
import { useLocale } from '../locale';

const askShell = async (): Promise<boolean | null> => {
  const answer = await call<unknown>('autostart_enabled');
  return typeof answer === 'boolean' ? answer : null;
};

export function AutostartRow() {
  const { t } = useLocale();
  const [enabled, setEnabled] = useState<boolean | null>(null);
  const [failed, setFailed] = useState(false);
  // Only the latest change may set the state: an earlier one's answer arrives out of date.
  const latest = useRef(0);

  useEffect(() => {
    let live = true;
    const change = latest.current;
    askShell().then((answer) => {
      if (live && answer !== null && latest.current === change) setEnabled(answer);
    });
    return () => {
      live = false;
      latest.current = -1;
    };
  }, []);

  if (enabled === null) return null;

  const toggle = async (wanted: boolean) => {
    const change = ++latest.current;
    setEnabled(wanted);
    setFailed(false);
    await call('set_autostart', { enabled: wanted });
    const answer = await askShell();
    if (latest.current !== change) return;
    setEnabled(answer ?? wanted);
    setFailed(answer !== null && answer !== wanted);
  };

  return (
    <div class="autostart">
      <label class="row-toggle">
        <input
          type="checkbox"
          checked={enabled}
          onChange={(event) => void toggle((event.currentTarget as HTMLInputElement).checked)}
        />
        {t.t('app.autostart')}
      </label>
      <p class="sub">
        {t.t('app.autostartNote')}{' '}
        <button type="button" class="linkish" onClick={() => send('open_login_items')}>
          {t.t('app.autostartShow')}
        </button>
      </p>
      {failed && <p class="warn">{t.t('app.autostartFailed')}</p>}
    </div>
  );
}
