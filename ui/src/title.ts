// The title keeper: puts today's title beside the status-area icon. The text itself is the
// core's; this only decides when to send it again.
import { useEffect } from 'preact/hooks';
import { send } from './bridge';
import { useToday } from './clock';
import { useCore } from './core-context';
import { useLocale } from './locale';

// Sends on the first drawing, on every new translator and on every new date of its own clock; it
// remembers nothing, so an unchanged text is sent again.
export function useTitleKeeper(): void {
  const core = useCore();
  const { t } = useLocale();
  const today = useToday();
  useEffect(() => {
    const record = core.todayRecord();
    send('set_tray_title', { title: core.trayTitle(record, t) });
  }, [core, t, today]);
}
