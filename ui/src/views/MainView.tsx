// The main window: the board with today, the search and the five calendar views, or the drawer of
// one day in its place. It holds what is shown (the view, the shown month and year, the week's
// anchor, the open day), the window-wide keys and the "open-day" event from the panel, and runs
// the evening reminder.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { IsoDate } from '../../core/core';
import { listen, send } from '../bridge';
import { useToday } from '../clock';
import { useCore } from '../core-context';
import { useReminderCheck } from '../reminders';
import { readStored, writeStored } from '../storage';
import { useTitleKeeper } from '../title';
import { Board } from './Board';
import { DayDrawer } from './DayDrawer';
import { currentShown, initialView, navigate, VIEW_KEY, VIEWS, type Shown, type ViewName } from './navigation';

export const OPEN_DAY = 'open-day';
// Exactly YYYY-MM-DD; anything else the panel might send is not a day to open.
const ISO_PAYLOAD = /^\d{4}-\d{2}-\d{2}$/;

let readySent = false;

// Keys typed into a field belong to the field.
function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) {
    return true;
  }
  return target instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit', 'reset'].includes(target.type);
}

// The digit of Ctrl+1…5 (Super or Command accepted too), read from the key's place so that
// layouts whose digit row needs Shift work the same.
function viewShortcut(event: KeyboardEvent): ViewName | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return null;
  const digit = /^Digit([1-5])$/.exec(event.code)?.[1] ?? (/^[1-5]$/.test(event.key) ? event.key : null);
  return digit ? VIEWS[Number(digit) - 1] : null;
}

export function MainView() {
  const core = useCore();
  const today = useToday();
  useTitleKeeper();
  useReminderCheck();

  const [view, setView] = useState<ViewName>(() => initialView(readStored(VIEW_KEY)));
  const [shown, setShown] = useState<Shown>(() => currentShown(core, today));
  const [openDay, setOpenDay] = useState<IsoDate | null>(null);
  const scroll = useRef<HTMLDivElement>(null);

  // The drawer opens at its top and the board comes back at its own (where the list then finds
  // today); a step from day to day keeps the place, so the day buttons stay under the pointer.
  // The same function at every drawing, so that the board's parts that take it (the search, the
  // views' days) are not drawn again when only the view or the shown month changes.
  const openAt = useCallback((day: IsoDate | null) => {
    if (scroll.current) scroll.current.scrollTop = 0;
    setOpenDay(day);
  }, []);

  // Another view starts at its top (the list then finds today), not where the last one was left.
  const shownView = useRef(view);
  shownView.current = view;
  const choose = useCallback((next: ViewName) => {
    if (next !== shownView.current && scroll.current) scroll.current.scrollTop = 0;
    setView(next);
    writeStored(VIEW_KEY, next);
  }, []);

  const openMonth = useCallback(
    (month: number) => {
      setShown((before) => ({ ...before, month }));
      choose('list');
    },
    [choose],
  );

  const step = (by: -1 | 1) => {
    if (openDay !== null) {
      const next = core.shiftDay(openDay, by);
      if (next) setOpenDay(next);
      return;
    }
    const moved = navigate(core, view, shown, by);
    if (moved) setShown(moved);
  };

  // The listener is added once; it reaches the newest state through this reference.
  const onKey = useRef<(event: KeyboardEvent) => void>(() => undefined);
  onKey.current = (event) => {
    if (event.defaultPrevented || isTextEntry(event.target)) return;
    const shortcut = viewShortcut(event);
    if (shortcut) {
      event.preventDefault();
      choose(shortcut);
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
    if (event.key === 'Escape' && openDay !== null) openAt(null);
    else if (event.key === 'ArrowLeft') step(-1);
    else if (event.key === 'ArrowRight') step(1);
  };
  // Listening from the layout step, with the view: the window shows as soon as the view is in the
  // document, and an effect after painting may run a second later in a hidden page, losing the
  // user's first keys.
  useLayoutEffect(() => {
    const handler = (event: KeyboardEvent) => onKey.current(event);
    window.addEventListener('keydown', handler);
    return () => window.removeEventListener('keydown', handler);
  }, []);

  useEffect(
    () =>
      listen(OPEN_DAY, (payload) => {
        if (typeof payload === 'string' && ISO_PAYLOAD.test(payload) && core.supportedDate(payload)) openAt(payload);
      }),
    [core],
  );

  // Sent as soon as the view is in the document: a hidden page paints nothing before its window
  // shows, and an effect after painting waits on timers that a hidden page's browser slows (by a
  // second in WebKit), while the user waits for the window.
  useLayoutEffect(() => {
    if (readySent) return;
    readySent = true;
    send('frontend_ready');
  }, []);

  return (
    <div class="app">
      <div class="titlebar" />
      <div class="scroll" ref={scroll}>
        {openDay !== null ? (
          <DayDrawer iso={openDay} open={setOpenDay} close={() => openAt(null)} />
        ) : (
          <Board
            today={today}
            view={view}
            shown={shown}
            choose={choose}
            step={step}
            backToCurrent={() => setShown(currentShown(core, today))}
            openMonth={openMonth}
            open={openAt}
            scroll={scroll}
          />
        )}
      </div>
    </div>
  );
}
