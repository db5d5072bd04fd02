import type { DayRecord, Translator } from '../../core/core';
import { useCore } from '../core-context';
import { Reportable } from './Reportable';

export function EclipseAside({ day, t }: { day: DayRecord; t: Translator }) {
  const core = useCore();
  if (!day.eclipse) return null;
  return <span class="aside ecl">◍ {core.eclipseLabel(t, day.eclipse)}</span>;
}

export function DayAsides({ day, t }: { day: DayRecord; t: Translator }) {
  const core = useCore();
  return (
    <>
      <EclipseAside day={day} t={t} />
      {day.absorbedDay !== null && <span class="aside warn">{t.t('day.skipped', { n: day.absorbedDay })}</span>}
      {day.isRepeatedDay && <span class="aside warn">{t.t('day.repeated', { n: day.tibetanDay })}</span>}
      {day.haircut && (
        <span class="aside hair">
          ✂{' '}
          <span class={day.haircut.favourable ? 'good' : undefined}>
            <Reportable textKey={`haircut.${day.haircut.day}`} screen="day">
              {core.haircutReading(t, day.haircut)}
            </Reportable>
          </span>
        </span>
      )}
    </>
  );
}
