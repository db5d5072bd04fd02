// The main window's card for today.
import type { IsoDate } from '../../core/core';
import { pure } from '../components/pure';
import { useCore } from '../core-context';
import { Reportable } from '../components/Reportable';
import { useLocale } from '../locale';

// Drawn again when the today clock reports a new date (or the language changes), not with every
// change of the board around it.
export const TodayCard = pure(function TodayCard(_: { today: IsoDate }) {
  const core = useCore();
  const { t } = useLocale();
  const day = core.todayRecord();
  return (
    <section class="today" data-iso={day.iso}>
      <div class="label">{t.t('today.label')}</div>
      <h1 class="date serif">{core.formatDate(t, day.iso, { year: true })}</h1>
      <div class="lunar">
        <em class="nums">
          {day.tibetanDay}
          <span class="tib"> {core.tibetanNumerals(day.tibetanDay)}</span>
        </em>{' '}
        {t.t('unit.lunarDay')} · {core.moonPhaseText(t, core.moonPhase(day.tibetanDay))}
      </div>
      <div class="year">{core.yearLabel(t, core.yearAttributesOf(day.iso), { number: true })}</div>
      {day.observances.map((observance, index) => (
        <p class="obs" key={`${index}-${observance.key}`}>
          <Reportable textKey={`observance.${observance.key}.title`} screen="today">
            {core.observanceTitle(t, observance)}
          </Reportable>
        </p>
      ))}
      {day.haircut && (
        <p class="hair">
          ✂ {t.t('haircut.today')}{' '}
          <span class={day.haircut.favourable ? 'good' : undefined}>{core.haircutReading(t, day.haircut)}</span>
        </p>
      )}
    </section>
  );
});
