// The shown year at a glance: twelve small months with their festivals listed under each.
import { useMemo } from 'preact/hooks';
import type { DayRecord, IsoDate } from '../../core/core';
import { isFestival, isFestivalDay, MONDAY_FIRST, mondayColumn, titlesOf } from '../components/observances';
import { openPressedDay } from '../components/pressedDay';
import { useCore } from '../core-context';
import { useLocale } from '../locale';

function dayClass(day: DayRecord): string | undefined {
  if (day.isToday) return 'today';
  if (isFestivalDay(day)) return 'festival';
  return day.observances.length > 0 ? 'marked' : undefined;
}

interface MiniProps {
  days: DayRecord[];
  open(iso: IsoDate): void;
  openMonth(month: number): void;
}

function MiniMonth({ days, open, openMonth }: MiniProps) {
  const core = useCore();
  const { t } = useLocale();
  const month = days[0].westernMonth;
  const festivals = days.filter(isFestivalDay);
  const openDay = useMemo(() => openPressedDay(open), [open]);
  return (
    <div class="mini" data-month={month}>
      <h3>
        <button type="button" class="month-link" onClick={() => openMonth(month)}>
          {core.monthNominative(t, month)}
        </button>
      </h3>
      <div class="g" onClick={openDay}>
        {MONDAY_FIRST.map((weekday) => (
          <span class="initial" key={`i-${weekday}`}>
            {core.weekdayInitial(t, weekday)}
          </span>
        ))}
        {Array.from({ length: mondayColumn(days[0].weekday) }, (_, index) => (
          <span class="blank" aria-hidden="true" key={`b-${index}`} />
        ))}
        {days.map((day) => (
          <button
            type="button"
            key={day.westernDay}
            class={dayClass(day)}
            data-iso={day.iso}
            title={titlesOf(core, t, day)}
          >
            {day.westernDay}
          </button>
        ))}
      </div>
      {festivals.length > 0 && (
        <ul class="mini-festivals" onClick={openDay}>
          {festivals.flatMap((day) =>
            day.observances.filter(isFestival).map((observance) => (
              <li key={`${day.iso}-${observance.key}`}>
                <button type="button" data-iso={day.iso}>
                  <span class="nums">{day.westernDay}</span> {core.observanceTitle(t, observance)}
                </button>
              </li>
            )),
          )}
        </ul>
      )}
    </div>
  );
}

export function YearView({ months, open, openMonth }: { months: DayRecord[][]; open(iso: IsoDate): void; openMonth(month: number): void }) {
  const { t } = useLocale();
  return (
    <>
      <div class="year">
        {months.map((days) => (
          <MiniMonth key={days[0].westernMonth} days={days} open={open} openMonth={openMonth} />
        ))}
      </div>
      <p class="year-legend">{t.t('year.legend')}</p>
    </>
  );
}
