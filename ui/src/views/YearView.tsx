// The shown year at a glance: twelve small months with their festivals listed under each.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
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

// The view opens at its top. Its first frame holds only the small months in sight; the rest follow
// right after that frame is painted, so that the switch to the year shows within a frame instead
// of waiting for the months below the fold. What lies above the months (the welcome card, the
// today card, a back link) sets how many are in sight, so the first drawing takes the count the
// window showed last time, and its layout step, before anything is painted, draws further rows
// while the last one drawn ends inside the window.

// The months' columns: 3, or 2 in a window of 720 pixels or less, as the style sheet lays them.
const NARROW = '(max-width: 720px)';
// The year's gap between small months, and the least height of a small month (border, padding, a
// name of at least one 14-pixel line with its 5 below, and at least five rows of 15.5 pixels one
// apart: initials and four weeks), so that a count made with it never leaves a month in sight out.
const MONTH_GAP = 10;
const LEAST_MONTH_HEIGHT = 2 + 16 + 14 + 5 + 5 * 15.5 + 4;

function columns(): number {
  return typeof matchMedia === 'function' && matchMedia(NARROW).matches ? 2 : 3;
}

let monthsInSightLastTime: number | null = null;

// How many months are in sight, given those drawn so far and laid out: the drawn ones that begin
// above the window's lower edge and, when all of them do, as many rows more as could still begin
// there.
function monthsInSight(year: HTMLElement, drawn: number): number {
  const lower = year.ownerDocument.documentElement.clientHeight;
  const seen = [...year.children].filter((mini) => mini.getBoundingClientRect().top < lower).length;
  if (seen < drawn) return seen;
  const box = year.getBoundingClientRect();
  const free = lower - (drawn > 0 ? box.bottom + MONTH_GAP : box.top);
  const rows = free > 0 ? Math.ceil(free / (LEAST_MONTH_HEIGHT + MONTH_GAP)) : 0;
  return Math.min(12, drawn + rows * columns());
}

interface MonthsProps {
  model: YearModel;
  // Whether the months below the fold are to be drawn too.
  whole: boolean;
  openDay(event: MouseEvent): void;
  openMonth(month: number): void;
}

// Apart from the view: a drawing that this layout step asks for must not run the view's effect,
// which Preact runs before drawing a component again, and so bring the months below the fold into
// the first frame.
function YearMonths({ model, whole, openDay, openMonth }: MonthsProps) {
  const year = useRef<HTMLDivElement>(null);
  const [firstFrame, setFirstFrame] = useState(() => Math.min(12, monthsInSightLastTime ?? columns()));
  useLayoutEffect(() => {
    if (whole || !year.current) return;
    const needed = monthsInSight(year.current, firstFrame);
    if (needed > firstFrame) setFirstFrame(needed);
    else monthsInSightLastTime = needed;
  }, [whole, firstFrame]);
  const drawn = whole ? model.months : model.months.slice(0, firstFrame);
  return (
    <div class="year" ref={year}>
      {drawn.map((mini) => (
        <MiniMonth key={mini.month} model={mini} initials={model.initials} openDay={openDay} openMonth={openMonth} />
      ))}
    </div>
  );
}

export function YearView({ months, open, openMonth }: { months: DayRecord[][]; open(iso: IsoDate): void; openMonth(month: number): void }) {
  const core = useCore();
  const { t } = useLocale();
  const model = yearModel(core, t, months);
  const openDay = useMemo(() => openPressedDay(open), [open]);
  // An effect runs after the first frame has been painted (or after a short wait in a hidden page).
  const [whole, setWhole] = useState(false);
  useEffect(() => setWhole(true), []);
  return (
    <>
      <YearMonths model={model} whole={whole} openDay={openDay} openMonth={openMonth} />
      <p class="year-legend">{t.t('year.legend')}</p>
    </>
  );
}
