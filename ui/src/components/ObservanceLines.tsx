import type { DayRecord, Translator } from '../../core/core';
import { useCore } from '../core-context';
import type { ReportScreen } from '../reports';
import { Reportable } from './Reportable';

interface Props {
  day: DayRecord;
  t: Translator;
  // Where a reader who flags one of the texts saw it.
  screen: ReportScreen;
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
            <Reportable textKey={`observance.${observance.key}.title`} screen={screen}>
              {core.observanceTitle(t, observance)}
            </Reportable>
          </span>
          {!compact && (
            <span class="note">
              <Reportable textKey={`observance.${observance.key}.note`} screen={screen}>
                {core.observanceNote(t, observance)}
              </Reportable>
            </span>
          )}
        </span>
      ))}
    </>
  );
}
