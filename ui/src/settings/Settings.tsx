// The settings area at the foot of the main window's board. It is made afresh whenever the board
// comes back, so its unstored state (the chosen feed, the marks, the failure line) starts over and
// the shell is asked about start at login again.
import { About } from './About';
import { AutostartRow } from './AutostartRow';
import { DraftNotice } from './DraftNotice';
import { FeedBlock } from './FeedBlock';
import { LanguageRow } from './LanguageRow';
import { ReminderBlock } from './ReminderBlock';
import { ReportsLine } from './ReportsLine';
import { UpdateStatus } from './UpdateStatus';
import { pure } from '../components/pure';

// Drawn with the board's first drawing only: a step through the calendar or a change of view
// changes nothing here, and each part follows its own state.
export const Settings = pure(function Settings() {
  return (
    <footer class="foot-note">
      <LanguageRow />
      <AutostartRow />
      <ReminderBlock />
      <FeedBlock />
      <DraftNotice />
      <ReportsLine />
      <About />
      <UpdateStatus />
    </footer>
  );
});
