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

interface FootProps {
  days: DayRecord[];
  open(iso: IsoDate): void;
  // The grid above, whose lower edge tells whether this part is in sight.
  grid: RefObject<HTMLDivElement>;
}

// The month's practice days and Tibetan months under the grid. After a step to another month they
// follow in the frame that shows the new grid while they are in sight, and right after that frame
// while they lie below the window, so that the frame holds only the drawing that can be seen. Apart
// from the grid, so that catching up draws only this part again.
function MonthFoot({ days, open, grid }: FootProps) {
  const core = useCore();
  const { t } = useLocale();
  const [shown, setShown] = useState(days);
  useLayoutEffect(() => {
    if (shown !== days && !(grid.current && endsBelowWindow(grid.current))) setShown(days);
  }, [days]);
  // An effect runs after the frame has been painted.
  useEffect(() => setShown(days), [days]);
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

export function GridView({ days, open }: { days: DayRecord[]; open(iso: IsoDate): void }) {
  const core = useCore();
  const { t } = useLocale();
  const leading = mondayColumn(days[0].weekday);
  const trailing = (7 - ((leading + days.length) % 7)) % 7;
  const openDay = useMemo(() => openPressedDay(open), [open]);
  const grid = useRef<HTMLDivElement>(null);
  return (
    <>
      <Card>
        <div class="grid" ref={grid} onClick={openDay}>
          {MONDAY_FIRST.map((weekday) => (
            <div class="h" key={`h-${weekday}`}>
              {core.weekdayShort(t, weekday)}
              <span class="tib">{core.tibetanWeekdayScript(weekday).short}</span>
            </div>
          ))}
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
      <MonthFoot days={days} open={open} grid={grid} />
    </>
  );
}
