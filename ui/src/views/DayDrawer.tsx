// Everything known about one day, in place of the board: date and moon, an eclipse with its peak,
// each observance with its note and account, the facts, the skipped or doubled day explained, and
// steps to the day before and after.
import type { DayRecord, IsoDate } from '../../core/core';
import { FactsList } from '../components/FactsList';
import { MoonIcon } from '../components/MoonIcon';
import { Reportable } from '../components/Reportable';
import { useCore } from '../core-context';
import { useLocale } from '../locale';

interface Props {
  iso: IsoDate;
  open(iso: IsoDate): void;
  close(): void;
}

function Notice({ day }: { day: DayRecord }) {
  const { t } = useLocale();
  // A day that carries a skipped day tells that first, even when it is also a repeated one.
  let text: string;
  if (day.absorbedDay !== null) text = t.t('day.skippedLong', { n: day.absorbedDay });
  else if (day.isRepeatedDay) text = t.t('day.repeatedLong', { n: day.tibetanDay });
  else return null;
  return (
    <p class="notice">
      {text} {t.t('day.explainerLong')}
    </p>
  );
}

function Step({ to, caption, side, open }: { to: IsoDate | null; caption: string; side: string; open(iso: IsoDate): void }) {
  const core = useCore();
  const { t } = useLocale();
  // Past either end of the calendar there is no day to step to.
  return (
    <button type="button" class={`step ${side}`} disabled={to === null} data-iso={to ?? undefined} onClick={() => to && open(to)}>
      <span class="caption">{caption}</span>
      <span class="serif when">{to ? core.formatDate(t, to) : ' '}</span>
    </button>
  );
}

export function DayDrawer({ iso, open, close }: Props) {
  const core = useCore();
  const { t } = useLocale();
  const day = core.dayRecordOf(iso);
  return (
    <div class="board drawer" data-iso={day.iso}>
      <p class="back">
        <button type="button" class="arrow" onClick={close}>
          {t.t('nav.calendar')}
        </button>
      </p>
      <header class="drawer-head">
        <MoonIcon illumination={day.illumination} waxing={day.waxing} size={34} />
        <h1 class="serif">{core.formatDate(t, day.iso, { year: true })}</h1>
        <div class="sub">
          {day.isToday && `${t.t('today.word')} · `}
          {core.weekdayLong(t, day.weekday)}
        </div>
      </header>
      {day.eclipse && (
        <div class="eclipse-box">
          <span class="serif">◍ {core.eclipseLabel(t, day.eclipse)}</span>
          <span class="peak">{core.eclipsePeakText(t, day.eclipse)}</span>
        </div>
      )}
      {day.observances.length > 0 && (
        <div class="day-observances">
          {day.observances.map((observance, index) => {
            const detail = core.observanceDetail(t, observance);
            return (
              <section class="entry" key={`${index}-${observance.key}`} data-key={observance.key}>
                <h2 class="serif">
                  <Reportable textKey={`observance.${observance.key}.title`} screen="day">
                    {core.observanceTitle(t, observance)}
                  </Reportable>
                </h2>
                <p class="note">
                  <Reportable textKey={`observance.${observance.key}.note`} screen="day">
                    {core.observanceNote(t, observance)}
                  </Reportable>
                </p>
                {detail !== null && (
                  <p class="detail">
                    <Reportable textKey={`observance.${observance.key}.detail`} screen="day">
                      {detail}
                    </Reportable>
                  </p>
                )}
              </section>
            );
          })}
        </div>
      )}
      <div class="drawer-facts">
        <FactsList day={day} t={t} />
      </div>
      <Notice day={day} />
      <div class="steps">
        <Step to={core.shiftDay(day.iso, -1)} caption={t.t('nav.previousDay')} side="previous" open={open} />
        <Step to={core.shiftDay(day.iso, 1)} caption={t.t('nav.nextDay')} side="next" open={open} />
      </div>
    </div>
  );
}
