import type { DayRecord, Translator } from '../../core/core';
import { useCore } from '../core-context';

interface Props {
  day: DayRecord;
  t: Translator;
  // The screen the texts are flagged from, once translation reports exist.
  screen: string;
  compact?: boolean;
}

// In the record's order: an absorbed day's observances come before the day's own.
export function ObservanceLines({ day, t, screen, compact = false }: Props) {
  const core = useCore();
  return (
    <>
      {day.observances.map((observance, index) => (
        <span class="obs" key={`${index}-${observance.key}`} data-screen={screen}>
          <span class={observance.kind === 'monthly' ? 'title' : 'title festival'}>
            {core.observanceTitle(t, observance)}
          </span>
          {!compact && <span class="note">{core.observanceNote(t, observance)}</span>}
        </span>
      ))}
    </>
  );
}
