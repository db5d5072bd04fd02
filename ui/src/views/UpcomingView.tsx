// The next practice days and festivals from today on, counted down.
import type { DayRecord, IsoDate } from '../../core/core';
import { Card } from '../components/Card';
import { DayRow } from '../components/DayRow';
import { useCore } from '../core-context';
import { useLocale } from '../locale';

export function UpcomingView({ days, today, open }: { days: DayRecord[]; today: IsoDate; open(iso: IsoDate): void }) {
  const core = useCore();
  const { t } = useLocale();
  return (
    <Card>
      {days.map((day) => (
        <DayRow key={day.iso} day={day} t={t} open={open} away={core.daysBetween(today, day.iso)} />
      ))}
    </Card>
  );
}
