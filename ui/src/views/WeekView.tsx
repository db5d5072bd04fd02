// The seven days, Monday to Sunday, of the week that holds the anchor.
import type { DayRecord, IsoDate } from '../../core/core';
import { Card } from '../components/Card';
import { DayRow } from '../components/DayRow';
import { useLocale } from '../locale';

export function WeekView({ days, open }: { days: DayRecord[]; open(iso: IsoDate): void }) {
  const { t } = useLocale();
  return (
    <Card>
      {days.map((day) => (
        <DayRow key={day.iso} day={day} t={t} open={open} />
      ))}
    </Card>
  );
}
