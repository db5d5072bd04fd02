// The title keeper: puts today's title beside the status-area icon, and today's date under it in
// the icon's tooltip, both in the window's language (the shell would write the date in the
// system's). The texts are the core's; this only decides when to send them again.
import { useLayoutEffect } from 'preact/hooks';
import { send } from './bridge';
import { useToday } from './clock';
import { useCore } from './core-context';
import { useLocale } from './locale';

// Sends on the first drawing, on every new translator and on every new date of its own clock; it
// remembers nothing, so an unchanged text is sent again. Sent as the drawing is made, not after
// painting: the pages start hidden, where the wait for a painted frame is slowed timers.
export function useTitleKeeper(): void {
  const core = useCore();
  const { t } = useLocale();
  const today = useToday();
  useLayoutEffect(() => {
    const record = core.todayRecord();
    const tooltip = t.t('bot.digest.weekdayDate', {
      weekday: core.weekdayLong(t, record.weekday),
      date: core.formatDate(t, record.iso, { year: true }),
    });
    send('set_tray_title', { title: core.trayTitle(record, t), tooltip });
  }, [core, t, today]);
}
