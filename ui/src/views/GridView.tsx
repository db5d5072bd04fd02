// The month as a grid, weeks from Monday, with the month's practice days listed under it.
import type { RefObject } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DayRecord, IsoDate } from '../../core/core';
import { Card } from '../components/Card';
import { DayRow } from '../components/DayRow';
import { isFestivalDay, MONDAY_FIRST, mondayColumn, titlesOf } from '../components/observances';
import { openPressedDay } from '../components/pressedDay';
import { useCore } from '../core-context';
import { useLocale } from '../locale';

function cellClass(day: DayRecord): string {
  if (day.isToday) return 'cell today';
  return day.observances.length > 0 ? 'cell marked' : 'cell';
}

function blanks(count: number, side: string) {
  return Array.from({ length: count }, (_, index) => <div class="cell" aria-hidden="true" key={`${side}-${index}`} />);
}

// Whether what follows the grid (its card's border and at least 10 pixels below) begins under the
// window's lower edge.
function endsBelowWindow(grid: HTMLElement): boolean {
  return grid.getBoundingClientRect().bottom + 1 + 10 >= grid.ownerDocument.documentElement.clientHeight;
}

// Where the part under the grid will lie once a month of `rows` weeks is drawn, foretold from the
// grid still on screen as the last frame showed it (`before`). The new grid's lower edge moves by
// the weeks gained or lost and by the back link that comes or goes above it; whatever else may move
// it (a title and a year line that wrap differently) stays within UNSURE_BY pixels, and a place that
// close to the window's edge is left to be read from the new grid once laid out.
type FootPlace = 'in sight' | 'below' | 'unsure';
const UNSURE_BY = 64;
// The back link's height with its margin, for when it is not on screen to be measured.
const BACK_LINK_ALLOWANCE = 32;

// The grid on screen, where it ends and how it is made up.
export interface GridPlace {
  bottom: number;
  rows: number;
  weekHeight: number;
  // The back link's height with its margin, when it shows.
  linkHeight: number | null;
  // Where what follows the grid must begin to be in sight.
  lower: number;
}

// Read by the board as it begins to draw, before it changes anything above the grid (the title of
// the month, first of all): the layout is still the one the last frame showed, so reading it costs
// none. Read any later in the drawing, it would have the browser lay out the changed head at once.
export function readGridPlace(grid: HTMLElement | null): GridPlace | null {
  const weeks = grid?.lastElementChild;
  if (!grid || !weeks) return null;
  const shownLink = grid.closest('.board')?.querySelector(':scope > .back-to-today');
  return {
    bottom: grid.getBoundingClientRect().bottom,
    rows: Math.round((grid.childElementCount - 7) / 7),
    weekHeight: weeks.getBoundingClientRect().height,
    linkHeight: shownLink ? shownLink.getBoundingClientRect().height + 12 : null,
    lower: grid.ownerDocument.documentElement.clientHeight - (1 + 10),
  };
}

function foretellFoot(before: GridPlace | null, rows: number, backLink: boolean): FootPlace {
  if (!before) return 'unsure';
  const linkHeight = before.linkHeight ?? BACK_LINK_ALLOWANCE;
  const bottom =
    before.bottom + (rows - before.rows) * before.weekHeight + ((backLink ? 1 : 0) - (before.linkHeight === null ? 0 : 1)) * linkHeight;
  if (bottom < before.lower - UNSURE_BY) return 'in sight';
  if (bottom >= before.lower + UNSURE_BY) return 'below';
  return 'unsure';
}

interface FootProps {
  days: DayRecord[];
  open(iso: IsoDate): void;
  // The grid above, whose lower edge tells whether this part is in sight.
  grid: RefObject<HTMLDivElement>;
  // Where this part lies after the drawing under way, as foretold before it.
  place: FootPlace;
}

// The month's practice days and Tibetan months under the grid. After a step to another month they
// follow in the frame that shows the new grid while they are in sight, and right after that frame
// while they lie below the window, so that the frame holds only the drawing that can be seen. Apart
// from the grid, so that catching up draws only this part again.
function MonthFoot({ days, open, grid, place }: FootProps) {
  const core = useCore();
  const { t } = useLocale();
  // The days drawn here, which may lag behind the grid's until its frame has been painted.
  const kept = useRef(days);
  const [, redraw] = useState(0);
  const catchUp = () => {
    if (kept.current === days) return;
    kept.current = days;
    redraw((count) => count + 1);
  };
  // Surely in sight: drawn along with the grid, so that the frame lays the page out once.
  if (place === 'in sight') kept.current = days;
  const shown = kept.current;
  useLayoutEffect(() => {
    if (place === 'unsure' && !(grid.current && endsBelowWindow(grid.current))) catchUp();
  }, [days]);
  // An effect runs after the frame has been painted.
  useEffect(catchUp, [days]);
  const practiceDays = shown.filter((day) => day.observances.length > 0);
  // The Tibetan months the days belong to, by number, in order of first appearance: a leap month
  // and its main month share a number and are named once.
  const tibetanMonths = [...new Set(shown.map((day) => day.tibetanMonth))];
  return (
    <>
      {practiceDays.length > 0 && (
        <div class="month-days">
          <Card>
            {/* Keyed by place: a step to the next month rewrites the rows it has rather than
                making new ones. */}
            {practiceDays.map((day, index) => (
              <DayRow key={index} day={day} t={t} open={open} compact />
            ))}
          </Card>
        </div>
      )}
      <p class="month-line">
        {t.t('grid.tibetanMonthLine', {
          months: tibetanMonths.map((month) => `${month} (${core.tibetanMonthName(t, month)})`).join(' — '),
        })}
      </p>
    </>
  );
}

interface GridProps {
  days: DayRecord[];
  open(iso: IsoDate): void;
  // The grid element, which the board reads before a drawing.
  grid?: RefObject<HTMLDivElement>;
  // The grid on screen as the board read it before this drawing; without it the view reads it
  // itself, whatever that costs.
  before?: GridPlace | null;
}

export function GridView({ days, open, grid: gridRef, before }: GridProps) {
  const core = useCore();
  const { t } = useLocale();
  const leading = mondayColumn(days[0].weekday);
  const trailing = (7 - ((leading + days.length) % 7)) % 7;
  const openDay = useMemo(() => openPressedDay(open), [open]);
  const ownGrid = useRef<HTMLDivElement>(null);
  const grid = gridRef ?? ownGrid;
  // The same elements at every drawing in one language, which Preact then passes over on a month step.
  const heads = useMemo(
    () =>
      MONDAY_FIRST.map((weekday) => (
        <div class="h" key={`h-${weekday}`}>
          {core.weekdayShort(t, weekday)}
          <span class="tib">{core.tibetanWeekdayScript(weekday).short}</span>
        </div>
      )),
    [core, t],
  );
  // Read before a new month replaces the one on screen (on the first drawing there is none).
  const drawnDays = useRef(days);
  const rows = (leading + days.length + trailing) / 7;
  // The back link shows over any month but today's.
  const place = drawnDays.current === days ? 'unsure' : foretellFoot(before === undefined ? readGridPlace(grid.current) : before, rows, !days.some((day) => day.isToday));
  drawnDays.current = days;
  return (
    <>
      <Card>
        <div class="grid" ref={grid} onClick={openDay}>
          {heads}
          {blanks(leading, 'lead')}
          {days.map((day) => (
            <button type="button" class={cellClass(day)} key={day.westernDay} data-iso={day.iso} title={titlesOf(core, t, day)}>
              <span class="w nums">{day.westernDay}</span>
              <span class="under">
                <span class="t nums">
                  {day.tibetanDay}
                  <span class="tib"> {core.tibetanNumerals(day.tibetanDay)}</span>
                </span>
                <span class="dots">
                  {day.eclipse && <span class="dot eclipse" />}
                  {day.observances.length > 0 && <span class={isFestivalDay(day) ? 'dot festival' : 'dot'} />}
                </span>
              </span>
            </button>
          ))}
          {blanks(trailing, 'trail')}
        </div>
      </Card>
      <MonthFoot days={days} open={open} grid={grid} place={place} />
    </>
  );
}
