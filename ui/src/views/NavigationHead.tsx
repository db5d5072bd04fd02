// The head above the calendar views (arrows, the shown period's title and its Tibetan year), the
// view tabs and the link back to the period that holds today.
import type { IsoDate } from '../../core/core';
import { pure } from '../components/pure';
import { useCore } from '../core-context';
import { useLocale } from '../locale';
import { subtitleDay, VIEWS, type Shown, type ViewDays, type ViewName } from './navigation';

interface HeadProps {
  view: ViewName;
  shown: Shown;
  days: ViewDays;
  today: IsoDate;
  canStep(by: -1 | 1): boolean;
  step(by: -1 | 1): void;
}

function useHeading(view: ViewName, shown: Shown, days: ViewDays, today: IsoDate): { title: string; subtitle: string } {
  const core = useCore();
  const { t } = useLocale();
  const year = (day: IsoDate, number: boolean) => core.yearLabel(t, core.yearAttributesOf(day), { number });
  const day = subtitleDay(days, shown, today);
  switch (view) {
    case 'grid':
    case 'list':
      return { title: `${core.monthNominative(t, shown.month)} ${shown.year}`, subtitle: year(day, true) };
    case 'week': {
      const anchor = core.supportedDate(shown.anchor);
      if (!anchor) throw new Error(`the week's anchor (${shown.anchor}) is not a day of the calendar`);
      return {
        title: t.t('board.week', { day: anchor.day, month: core.monthForDate(t, anchor.month) }),
        subtitle: `${anchor.year} · ${year(day, false)}`,
      };
    }
    case 'upcoming':
      return { title: t.t('board.upcoming'), subtitle: year(day, true) };
    case 'year':
      return { title: String(shown.year), subtitle: year(day, true) };
  }
}

export function NavigationHead({ view, shown, days, today, canStep, step }: HeadProps) {
  const { t } = useLocale();
  const { title, subtitle } = useHeading(view, shown, days, today);
  // The upcoming days do not move: the arrows keep their place but neither show nor act.
  const still = view === 'upcoming';
  const arrow = (by: -1 | 1, label: string, glyph: string) => (
    <button
      type="button"
      class={still ? 'arrow still' : 'arrow'}
      aria-label={label}
      title={still ? undefined : label}
      disabled={still || !canStep(by)}
      onClick={() => step(by)}
    >
      {glyph}
    </button>
  );
  return (
    <div class="head">
      {arrow(-1, t.t('nav.previous'), '‹')}
      <div class="heading">
        <h2 class="title">{title}</h2>
        <div class="subtitle">{subtitle}</div>
      </div>
      {arrow(1, t.t('nav.next'), '›')}
    </div>
  );
}

export const Tabs = pure(function Tabs({ view, choose }: { view: ViewName; choose(view: ViewName): void }) {
  const { t } = useLocale();
  return (
    <div class="tabs">
      {VIEWS.map((name) => (
        <button
          type="button"
          key={name}
          data-view={name}
          aria-pressed={name === view}
          title={t.t(`view.${name}.hint`)}
          onClick={() => choose(name)}
        >
          {t.t(`view.${name}.label`)}
        </button>
      ))}
    </div>
  );
});

export function BackToCurrent({ onClick }: { onClick(): void }) {
  const { t } = useLocale();
  return (
    <div class="back-to-today">
      <button type="button" onClick={onClick}>
        {t.t('nav.backToCurrentMonth')}
      </button>
    </div>
  );
}
