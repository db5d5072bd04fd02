// The main window's board: everything above and around the chosen calendar view. It is made
// afresh each time the day drawer closes, so the search starts empty and the list finds today.
import type { RefObject } from 'preact';
import { useMemo, useRef } from 'preact/hooks';
import type { IsoDate } from '../../core/core';
import { useCore } from '../core-context';
import { Settings } from '../settings/Settings';
import { GridView, readGridPlace } from './GridView';
import { ListView } from './ListView';
import { BackToCurrent, NavigationHead, Tabs } from './NavigationHead';
import { navigate, showsCurrent, useViewDays, type Shown, type ViewName } from './navigation';
import { SearchBox } from './SearchBox';
import { TodayCard } from './TodayCard';
import { UpcomingView } from './UpcomingView';
import { UpdateBanner } from './UpdateBanner';
import { WeekView } from './WeekView';
import { WelcomeCard } from './WelcomeCard';
import { YearView } from './YearView';

interface Props {
  today: IsoDate;
  view: ViewName;
  shown: Shown;
  choose(view: ViewName): void;
  step(by: -1 | 1): void;
  backToCurrent(): void;
  // A month of the shown year, opened as a list.
  openMonth(month: number): void;
  open(iso: IsoDate): void;
  // The window's scrolling region, which the list centres on today.
  scroll: RefObject<HTMLDivElement>;
}

export function Board({ today, view, shown, choose, step, backToCurrent, openMonth, open, scroll }: Props) {
  const core = useCore();
  // Asked of the core once per period shown (and again when the day changes), not at every drawing.
  const days = useViewDays(core, view, shown, today);
  // Whether each arrow can move and whether the period holds today, asked once per period shown.
  const [canGoBack, canGoOn] = useMemo(() => [navigate(core, view, shown, -1) !== null, navigate(core, view, shown, 1) !== null], [core, view, shown]);
  const current = useMemo(() => showsCurrent(core, view, shown, today), [core, view, shown, today]);
  // The month grid on screen, read here before anything of the board is drawn again.
  const grid = useRef<HTMLDivElement>(null);
  const gridBefore = days.view === 'grid' ? readGridPlace(grid.current) : null;

  return (
    <div class="board">
      <WelcomeCard />
      <UpdateBanner />
      <SearchBox today={today} open={open} />
      <TodayCard today={today} />
      <NavigationHead
        view={view}
        shown={shown}
        days={days}
        today={today}
        canStep={(by) => (by < 0 ? canGoBack : canGoOn)}
        step={step}
      />
      <Tabs view={view} choose={choose} />
      {!current && <BackToCurrent onClick={backToCurrent} />}
      {days.view === 'grid' && <GridView days={days.days} open={open} grid={grid} before={gridBefore} />}
      {days.view === 'list' && <ListView days={days.days} open={open} scroll={scroll} />}
      {days.view === 'week' && <WeekView days={days.days} open={open} />}
      {days.view === 'upcoming' && <UpcomingView days={days.days} today={today} open={open} />}
      {days.view === 'year' && <YearView months={days.months} open={open} openMonth={openMonth} />}
      <Settings />
    </div>
  );
}
