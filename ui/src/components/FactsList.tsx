import type { ComponentChildren } from 'preact';
import type { DayRecord, Translator } from '../../core/core';
import { useCore } from '../core-context';
import { Reportable } from './Reportable';

function Fact({ label, children }: { label: string; children: ComponentChildren }) {
  return (
    <div class="fact">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

export function FactsList({ day, t, compact = false }: { day: DayRecord; t: Translator; compact?: boolean }) {
  const core = useCore();
  const script = core.tibetanWeekdayScript(day.weekday);
  const weekday = core.tibetanWeekday(t, day.weekday);
  return (
    <dl class={compact ? 'facts compact' : 'facts'}>
      <Fact label={t.t('day.tibetanDate')}>
        {day.tibetanDay} <span class="tib">{core.tibetanNumerals(day.tibetanDay)}</span> {t.t('unit.day')} ·{' '}
        {core.tibetanMonthName(t, day.tibetanMonth)} ({core.tibetanMonthOrdinal(t, day.tibetanMonth)})
      </Fact>
      <Fact label={t.t('day.weekday')}>
        {core.weekdayLong(t, day.weekday)} · <span class="tib">{script.full}</span> {weekday.latin} — {weekday.planet}
      </Fact>
      <Fact label={t.t('moon.heading')}>{core.moonPhaseText(t, core.moonPhase(day.tibetanDay))}</Fact>
      <Fact label={t.t('year.heading')}>{core.yearLabel(t, core.yearAttributesOf(day.iso), { number: true })}</Fact>
      {day.haircut && (
        <Fact label={t.t('haircut.heading')}>
          <Reportable textKey={`haircut.${day.haircut.day}`} screen="facts">
            {core.haircutReading(t, day.haircut)}
          </Reportable>{' '}
          <span class="verdict">({core.haircutVerdict(t, day.haircut)})</span>
        </Fact>
      )}
    </dl>
  );
}
