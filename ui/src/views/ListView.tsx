// Every day of the shown month, a row each, with today's row brought to the middle of the window.
import type { RefObject } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import type { DayRecord, IsoDate } from '../../core/core';
import { DayRow } from '../components/DayRow';
import { useLocale } from '../locale';

// Today's row to the vertical centre of the scrolling region; without it, the card's top to the top.
function bringIntoView(region: HTMLElement, card: HTMLElement): void {
  const row = card.querySelector<HTMLElement>('.row.today');
  const box = region.getBoundingClientRect();
  if (row) {
    const place = row.getBoundingClientRect();
    region.scrollTop += place.top + place.height / 2 - (box.top + region.clientHeight / 2);
  } else {
    region.scrollTop += card.getBoundingClientRect().top - box.top;
  }
}

export function ListView({ days, open, scroll }: { days: DayRecord[]; open(iso: IsoDate): void; scroll: RefObject<HTMLDivElement> }) {
  const { t } = useLocale();
  const card = useRef<HTMLDivElement>(null);
  const first = days[0].iso;
  // At once, and again once the fonts have loaded and the rows have their final height.
  useLayoutEffect(() => {
    let live = true;
    const place = () => {
      if (live && scroll.current && card.current) bringIntoView(scroll.current, card.current);
    };
    place();
    document.fonts?.ready.then(place, () => undefined);
    return () => {
      live = false;
    };
  }, [first, scroll]);
  return (
    <div class="card" ref={card}>
      {days.map((day) => (
        <DayRow key={day.iso} day={day} t={t} open={open} />
      ))}
    </div>
  );
}
