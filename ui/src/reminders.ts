// The evening reminder before practice days: its stored settings, the notification permission and
// the check the main window's page runs once a minute. Which day is tomorrow, what it holds and
// which of that passes the filter is the core's to say; this only decides when to ask and whether
// the evening's reminder was already dealt with.
import { useEffect } from 'preact/hooks';
import type { Core, ObservanceFilter, Translator } from '../core/core';
import { call, isInShell } from './bridge';
import { useCore } from './core-context';
import { useLocale } from './locale';
import { readStored, writeStored } from './storage';
import { MINUTE_MS, everyMinute } from './ticker';

export const NOTIFY_KEY = 'zm.notify';
export const NOTIFY_SENT_KEY = 'zm.notify.sent';
export const REMINDER_CHECK_MS = MINUTE_MS;

export interface ReminderSettings {
  enabled: boolean;
  filter: ObservanceFilter;
  // "HH:MM", 24-hour clock: the earliest time of the evening to remind.
  time: string;
}

export const DEFAULT_REMINDERS: Readonly<ReminderSettings> = Object.freeze({
  enabled: false,
  filter: 'all',
  time: '20:00',
});

export const REMINDER_FILTERS: readonly ObservanceFilter[] = ['all', 'tsog', 'festivals'];

// Two digits, ":", two digits, and a time a clock can show: "24:00" or "19:75" would never come,
// and the reminder would stay silent for good without a word.
export function isReminderTime(value: unknown): value is string {
  if (typeof value !== 'string' || !/^[0-9]{2}:[0-9]{2}$/.test(value)) return false;
  return Number(value.slice(0, 2)) < 24 && Number(value.slice(3)) < 60;
}

// Field by field: what is of the wrong form takes its default, the rest is kept.
export function parseReminderSettings(stored: string | null): ReminderSettings {
  if (stored === null) return { ...DEFAULT_REMINDERS };
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return { ...DEFAULT_REMINDERS };
  }
  const record = value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  return {
    enabled: record.enabled === true,
    filter: REMINDER_FILTERS.includes(record.filter as ObservanceFilter)
      ? (record.filter as ObservanceFilter)
      : DEFAULT_REMINDERS.filter,
    time: isReminderTime(record.time) ? record.time : DEFAULT_REMINDERS.time,
  };
}

export function readReminderSettings(): ReminderSettings {
  return parseReminderSettings(readStored(NOTIFY_KEY));
}

export function writeReminderSettings(settings: ReminderSettings): void {
  writeStored(NOTIFY_KEY, JSON.stringify({ enabled: settings.enabled, filter: settings.filter, time: settings.time }));
}

function notificationApi(): typeof Notification | undefined {
  return typeof window !== 'undefined' && typeof window.Notification === 'function' ? window.Notification : undefined;
}

// Asks nothing of the user: the web view's own permission, and while that is undecided, the
// shell's notification service.
export async function notificationsPermitted(): Promise<boolean> {
  if (!isInShell()) return false;
  const permission = notificationApi()?.permission;
  if (permission === 'granted') return true;
  if (permission === 'denied') return false;
  return (await call<boolean>('notification|is_permission_granted')) === true;
}

// When the user turns reminders on: permitted already, or the system's answer to the request.
export async function ensureNotificationPermission(): Promise<boolean> {
  if (!isInShell()) return false;
  if (await notificationsPermitted()) return true;
  const api = notificationApi();
  if (!api) return false;
  try {
    return (await api.requestPermission()) === 'granted';
  } catch {
    return false;
  }
}

export function postNotification(title: string, body: string): void {
  const api = notificationApi();
  if (api) new api(title, { body });
}

export type ReminderOutcome = 'off' | 'early' | 'dealt-with' | 'nothing-tomorrow' | 'not-permitted' | 'posted';

export interface ReminderContext {
  core: Core;
  t: Translator;
  now(): number;
  permitted(): Promise<boolean>;
  post(title: string, body: string): void;
}

// One check. From the chosen time until midnight the first check posts tomorrow's reminder once;
// after midnight the time test holds the next one back until that evening.
export async function checkReminder({ core, t, now, permitted, post }: ReminderContext): Promise<ReminderOutcome> {
  const settings = readReminderSettings();
  if (!settings.enabled) return 'off';
  // One instant for both, so the time and the date cannot straddle midnight.
  const instant = now();
  if (core.localTimeOfDay(instant) < settings.time) return 'early';
  const tomorrow = core.addDays(core.isoInZone(instant), 1);
  if (readStored(NOTIFY_SENT_KEY) === tomorrow) return 'dealt-with';
  const record = core.dayRecordOf(tomorrow);
  const passing = core.filterObservances(record, settings.filter);
  if (passing.length === 0) {
    writeStored(NOTIFY_SENT_KEY, tomorrow);
    return 'nothing-tomorrow';
  }
  // Nothing is marked: the reminder goes out at the first check after permission returns.
  if (!(await permitted())) return 'not-permitted';
  // Another check may have posted while this one waited for the answer.
  if (readStored(NOTIFY_SENT_KEY) === tomorrow) return 'dealt-with';
  const names = passing.map((observance) => core.observanceTitle(t, observance)).join(' · ');
  post(t.t('page.title'), t.t('bot.digest.tomorrowIs', { name: names }));
  writeStored(NOTIFY_SENT_KEY, tomorrow);
  return 'posted';
}

// Once the evening's reminder is dealt with (posted, or nothing to post), every check answers the
// same until the date changes: the mark names tomorrow, and only a new date asks about another.
const SETTLED_UNTIL_THE_DATE_CHANGES: readonly ReminderOutcome[] = ['posted', 'dealt-with', 'nothing-tomorrow'];

// The main window's reminder check: at once, then every minute; a new language starts it afresh.
// Only inside the shell, which alone can post. A settled evening is not checked again (nor is the
// core asked anything) until its date changes, the clock goes back or the zone changes.
export function useReminderCheck(): void {
  const core = useCore();
  const { t } = useLocale();
  useEffect(() => {
    if (!isInShell()) return undefined;
    // The instants [from, until) over which the last outcome holds; none at first.
    let from = 0;
    let until = 0;
    // Counts the changes of zone, so that a check still waiting when one comes holds nothing.
    let zoneChanges = 0;
    const run = () => {
      const instant = Date.now();
      if (instant >= from && instant < until) return;
      from = until = 0;
      const zoneAtStart = zoneChanges;
      const context: ReminderContext = {
        core,
        t,
        now: () => instant,
        permitted: notificationsPermitted,
        post: postNotification,
      };
      checkReminder(context)
        .then((outcome) => {
          if (!SETTLED_UNTIL_THE_DATE_CHANGES.includes(outcome) || zoneChanges !== zoneAtStart) return;
          until = core.nextDateChange(instant);
          from = instant;
        })
        .catch((error: unknown) => console.warn('reminder check failed', error));
    };
    run();
    const stopZone = core.onTimeZoneChange(() => {
      zoneChanges += 1;
      from = until = 0;
    });
    const stopTicking = everyMinute(run);
    return () => {
      stopZone();
      stopTicking();
    };
  }, [core, t]);
}
