// The main window until its calendar views exist: the today card, the title keeper, and the
// signal that lets the shell show the window.
import { useEffect } from 'preact/hooks';
import { send } from '../bridge';
import { useToday } from '../clock';
import { useTitleKeeper } from '../title';
import { TodayCard } from './TodayCard';

let readySent = false;

export function MainView() {
  useToday();
  useTitleKeeper();
  // Effects run after the browser has painted, so the shell shows a window that has content.
  useEffect(() => {
    if (readySent) return;
    readySent = true;
    send('frontend_ready');
  }, []);
  return (
    <div class="app">
      <div class="titlebar" />
      <div class="scroll">
        <div class="board">
          <TodayCard />
        </div>
      </div>
    </div>
  );
}
