// The panel under the status-area icon: today at a glance and the next practice days.
import { useLayoutEffect } from 'preact/hooks';
import type { IsoDate } from '../../core/core';
import { broadcast, send } from '../bridge';
import { useToday } from '../clock';
import { Card } from '../components/Card';
import { DayRow } from '../components/DayRow';
import { FactsList } from '../components/FactsList';
import { MoonIcon } from '../components/MoonIcon';
import { Reportable } from '../components/Reportable';
import { useCore } from '../core-context';
import { useLocale } from '../locale';
import { useTitleKeeper } from '../title';
import { UpdateLine } from './UpdateLine';

// The next days with observances: seven are asked for, since today may be one of them.
const UPCOMING_ASKED = 7;
const UPCOMING_HORIZON_DAYS = 240;
const UPCOMING_SHOWN = 6;

// The main window hears the event and opens the day; it is sent before the window is asked to
// show, so the window never shows its board first.
function openDay(iso: IsoDate): void {
  broadcast('open-day', iso);
  send('open_main_window');
}

export function PanelView() {
  const core = useCore();
  const { t } = useLocale();
  // The clock only says when to draw again; what is drawn comes from the core at drawing time, so
  // the head, the countdowns and the list always agree on which day is today.
  useToday();
  useTitleKeeper();

  // From the layout step, as the main window's keys: the panel shows before a later effect would run.
  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') send('hide_panel');
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const today = core.todayRecord();
  const upcoming = core
    .upcomingDays(UPCOMING_ASKED, UPCOMING_HORIZON_DAYS)
    .filter((day) => day.iso !== today.iso)
    .slice(0, UPCOMING_SHOWN);

  return (
    <div class="panel">
      <div class="list">
        <UpdateLine />
        <button type="button" class="panel-today" data-iso={today.iso} onClick={() => openDay(today.iso)}>
          <span class="panel-head">
            <span class="label">{t.t('today.label')}</span>
            <span class="heading serif">{core.formatDate(t, today.iso, { year: true })}</span>
            <span class="sub">
              <MoonIcon illumination={today.illumination} waxing={today.waxing} size={15} />
              <span class="nums lunar">
                {today.tibetanDay}
                <span class="tib"> {core.tibetanNumerals(today.tibetanDay)}</span>
              </span>
              <span class="weekday">{core.weekdayLong(t, today.weekday)}</span>
            </span>
          </span>
        </button>
        {today.observances.map((observance, index) => (
          <div class="panel-obs" key={`${index}-${observance.key}`}>
            <span class="title">
              <Reportable textKey={`observance.${observance.key}.title`} screen="panel">
                {core.observanceTitle(t, observance)}
              </Reportable>
            </span>
            <span class="note">
              <Reportable textKey={`observance.${observance.key}.note`} screen="panel">
                {core.observanceNote(t, observance)}
              </Reportable>
            </span>
          </div>
        ))}
        {today.eclipse && <p class="panel-eclipse">◍ {core.eclipseLabel(t, today.eclipse)}</p>}
        {today.haircut && (
          <p class="panel-hair">
            ✂ {t.t('haircut.today')}{' '}
            <span class={today.haircut.favourable ? 'good' : undefined}>{core.haircutReading(t, today.haircut)}</span>
          </p>
        )}
        <div class="panel-facts">
          <FactsList day={today} t={t} compact />
        </div>
        <h2 class="section-heading">{t.t('board.upcoming')}</h2>
        <Card>
          {upcoming.map((day) => (
            <DayRow key={day.iso} day={day} t={t} open={openDay} away={core.daysBetween(today.iso, day.iso)} compact />
          ))}
        </Card>
        <p class="panel-legend">{t.t('tray.legend')}</p>
      </div>
      <div class="foot">
        <button type="button" class="open" onClick={() => send('open_main_window')}>
          {t.t('panel.openWindow')}
        </button>
        <button type="button" class="quiet" onClick={() => send('quit_app')}>
          {t.t('panel.quit')}
        </button>
      </div>
    </div>
  );
}
