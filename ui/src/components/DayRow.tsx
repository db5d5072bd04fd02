import type { DayRecord, IsoDate, Translator } from '../../core/core';
import { useCore } from '../core-context';
import { DayAsides, EclipseAside } from './DayAsides';
import { MoonIcon } from './MoonIcon';
import { ObservanceLines } from './ObservanceLines';

interface Props {
  day: DayRecord;
  t: Translator;
  open(iso: IsoDate): void;
  // Whole days from today; when given, the right column counts down instead of naming the date.
  away?: number;
  compact?: boolean;
}

export function rowClass(day: DayRecord): string {
  if (day.isToday) return 'row today';
  return day.observances.length > 0 ? 'row marked' : 'row';
}

export function DayRow({ day, t, open, away, compact = false }: Props) {
  const core = useCore();
  return (
    <button type="button" class={rowClass(day)} data-iso={day.iso} onClick={() => open(day.iso)}>
      <MoonIcon illumination={day.illumination} waxing={day.waxing} />
      <span class="tibday nums">{day.tibetanDay}</span>
      <span class="body">
        {day.observances.length > 0 ? (
          <ObservanceLines day={day} t={t} screen="month" compact={compact} />
        ) : (
          <span class="tib weekday-tib">{core.tibetanWeekdayScript(day.weekday).short}</span>
        )}
        {compact ? <EclipseAside day={day} t={t} /> : <DayAsides day={day} t={t} />}
      </span>
      {away === undefined ? (
        <span class="west nums">
          {day.westernDay} {core.monthShort(t, day.westernMonth)} · {core.weekdayShort(t, day.weekday)}
        </span>
      ) : (
        <span class={away <= 2 ? 'away soon' : 'away'}>{core.countdownText(t, away)}</span>
      )}
    </button>
  );
}
