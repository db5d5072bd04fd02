// The shown year at a glance: twelve small months with their festivals listed under each.
import { useMemo } from 'preact/hooks';
import type { Core, DayRecord, IsoDate, Translator } from '../../core/core';
import { isFestival, isFestivalDay, MONDAY_FIRST, mondayColumn, titlesOf } from '../components/observances';
import { openPressedDay } from '../components/pressedDay';
import { pure } from '../components/pure';
import { useCore } from '../core-context';
import { useLocale } from '../locale';

interface MiniDay {
  iso: IsoDate;
  day: number;
  className: string | undefined;
  title: string | undefined;
}

interface MiniFestival {
  key: string;
  iso: IsoDate;
  day: number;
  title: string;
}

// One small month as drawn: its name, the blanks before its first Monday-first column, its days
// and its festival lines.
interface MiniModel {
  month: number;
  name: string;
  blanks: number;
  days: MiniDay[];
  festivals: MiniFestival[];
}

interface YearModel {
  t: Translator;
  initials: string[];
  months: MiniModel[];
}

function dayClass(day: DayRecord): string | undefined {
  if (day.isToday) return 'today';
  if (isFestivalDay(day)) return 'festival';
  return day.observances.length > 0 ? 'marked' : undefined;
}

function miniModel(core: Core, t: Translator, days: DayRecord[]): MiniModel {
  const month = days[0].westernMonth;
  return {
    month,
    name: core.monthNominative(t, month),
    blanks: mondayColumn(days[0].weekday),
    days: days.map((day) => ({ iso: day.iso, day: day.westernDay, className: dayClass(day), title: titlesOf(core, t, day) })),
    festivals: days.flatMap((day) =>
      day.observances
        .filter(isFestival)
        .map((observance) => ({ key: `${day.iso}-${observance.key}`, iso: day.iso, day: day.westernDay, title: core.observanceTitle(t, observance) })),
    ),
  };
}

// A year's records stay the same object while the board keeps them (the same year, the same
// today), so what the view draws of them is read once per year and language: going back to the
// year view, or to a year shown lately, asks the core for no text again.
const drawnYears = new WeakMap<DayRecord[][], YearModel>();

function yearModel(core: Core, t: Translator, months: DayRecord[][]): YearModel {
  const kept = drawnYears.get(months);
  if (kept?.t === t) return kept;
  const model = {
    t,
    initials: MONDAY_FIRST.map((weekday) => core.weekdayInitial(t, weekday)),
    months: months.map((days) => miniModel(core, t, days)),
  };
  drawnYears.set(months, model);
  return model;
}

interface MiniProps {
  model: MiniModel;
  initials: string[];
  openDay(event: MouseEvent): void;
  openMonth(month: number): void;
}

// Drawn again only when its month or language changes.
const MiniMonth = pure(function MiniMonth({ model, initials, openDay, openMonth }: MiniProps) {
  return (
    <div class="mini" data-month={model.month}>
      <h3>
        <button type="button" class="month-link" onClick={() => openMonth(model.month)}>
          {model.name}
        </button>
      </h3>
      <div class="g" onClick={openDay}>
        {initials.map((initial, index) => (
          <span class="initial" key={`i-${MONDAY_FIRST[index]}`}>
            {initial}
          </span>
        ))}
        {Array.from({ length: model.blanks }, (_, index) => (
          <span class="blank" aria-hidden="true" key={`b-${index}`} />
        ))}
        {model.days.map((day) => (
          <button type="button" key={day.day} class={day.className} data-iso={day.iso} title={day.title}>
            {day.day}
          </button>
        ))}
      </div>
      {model.festivals.length > 0 && (
        <ul class="mini-festivals" onClick={openDay}>
          {model.festivals.map((festival) => (
            <li key={festival.key}>
              <button type="button" data-iso={festival.iso}>
                <span class="nums">{festival.day}</span> {festival.title}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
});

export function YearView({ months, open, openMonth }: { months: DayRecord[][]; open(iso: IsoDate): void; openMonth(month: number): void }) {
  const core = useCore();
  const { t } = useLocale();
  const model = yearModel(core, t, months);
  const openDay = useMemo(() => openPressedDay(open), [open]);
  return (
    <>
      <div class="year">
        {model.months.map((mini) => (
          <MiniMonth key={mini.month} model={mini} initials={model.initials} openDay={openDay} openMonth={openMonth} />
        ))}
      </div>
      <p class="year-legend">{t.t('year.legend')}</p>
    </>
  );
}
