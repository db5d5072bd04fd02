import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'preact/test-utils';
import type { DayRecord, IsoDate, ObservanceFilter } from '../core/core';
import {
  NOTIFY_KEY,
  NOTIFY_SENT_KEY,
  parseReminderSettings,
  REMINDER_CHECK_MS,
  useReminderCheck,
} from '../src/reminders';
import { ReminderBlock } from '../src/settings/ReminderBlock';
import { dayRecord, makeFakeCore, type FakeCore } from './fake-core';
import { installFakeShell, removeShell, type FakeShell } from './fake-shell';
import { flush, mount } from './render';

const guruRinpoche = { key: 'guru-rinpoche', kind: 'monthly' as const };
const chotrul = { key: 'chotrul', kind: 'duchen' as const };
const fullMoon = { key: 'full-moon', kind: 'monthly' as const };

// March 2025: the 10th lunar day on the 9th, Chotrul Düchen with the full moon on the 14th.
const RECORDS: Record<IsoDate, DayRecord> = {
  '2025-03-09': dayRecord('2025-03-09', { tibetanDay: 10, observances: [guruRinpoche] }),
  '2025-03-14': dayRecord('2025-03-14', { tibetanDay: 15, observances: [chotrul, fullMoon] }),
};

// The core's side, in UTC: the time of day, the date, the day after, the record and the filter.
function reminderCore(): FakeCore {
  const core = makeFakeCore();
  core.localTimeOfDay = (ms) => new Date(ms).toISOString().slice(11, 16);
  core.isoInZone = (ms) => new Date(ms).toISOString().slice(0, 10);
  core.addDays = (iso, n) => {
    const [y, m, d] = iso.split('-').map(Number);
    return new Date(Date.UTC(y, m - 1, d + n)).toISOString().slice(0, 10);
  };
  core.dayRecordOf = (iso) => {
    if (iso > '3199-12-31') throw new Error(`${iso} is outside the years the calendar covers`);
    return RECORDS[iso] ?? dayRecord(iso);
  };
  core.filterObservances = (record, filter: ObservanceFilter) =>
    record.observances.filter((o) =>
      filter === 'all' ? true : filter === 'tsog' ? ['guru-rinpoche', 'dakini'].includes(o.key) : o.kind !== 'monthly',
    );
  return core;
}

// The web view's notifications: a permission the test sets, and the posts it receives.
let permission: NotificationPermission;
let posted: [string, string][];
let asked: number;
class FakeNotification {
  static get permission() {
    return permission;
  }
  static async requestPermission() {
    asked += 1;
    return permission;
  }
  constructor(title: string, options?: NotificationOptions) {
    posted.push([title, options?.body ?? '']);
  }
}

const body = (locale: string, ...keys: string[]) => [
  `${locale}:page.title`,
  `${locale}:bot.digest.tomorrowIs${JSON.stringify({ name: keys.map((k) => `observanceTitle(${locale},${k})`).join(' · ') })}`,
];

function Check() {
  useReminderCheck();
  return null;
}

interface Step {
  // Minutes since the start; the check at start is step 0.
  after: number;
  permission?: NotificationPermission;
  posts: number;
}

interface Case {
  name: string;
  stored: string;
  start: string;
  steps: Step[];
  bodies: string[][];
  sent: IsoDate | null;
}

const on = (fields: Record<string, unknown> = {}) => JSON.stringify({ enabled: true, filter: 'all', time: '20:00', ...fields });

const CASES: Case[] = [
  {
    name: '19:59 nothing; 20:00 one; 20:01 and after midnight nothing more',
    stored: on(),
    start: '2025-03-08T19:59:00Z',
    steps: [
      { after: 0, posts: 0 },
      { after: 1, posts: 1 },
      { after: 2, posts: 1 },
      { after: 4 * 60 + 2, posts: 1 },
    ],
    bodies: [body('en', 'guru-rinpoche')],
    sent: '2025-03-09',
  },
  {
    name: '"00:00" reminds at the first check of the day',
    stored: on({ time: '00:00' }),
    start: '2025-03-08T00:00:20Z',
    steps: [{ after: 0, posts: 1 }],
    bodies: [body('en', 'guru-rinpoche')],
    sent: '2025-03-09',
  },
  {
    name: 'a start at 23:30 on the eve reminds at once',
    stored: on(),
    start: '2025-03-08T23:30:00Z',
    steps: [{ after: 0, posts: 1 }],
    bodies: [body('en', 'guru-rinpoche')],
    sent: '2025-03-09',
  },
  {
    name: '"tsog" on the eve of the 10th names the Guru Rinpoche day',
    stored: on({ filter: 'tsog' }),
    start: '2025-03-08T20:00:00Z',
    steps: [{ after: 0, posts: 1 }],
    bodies: [body('en', 'guru-rinpoche')],
    sent: '2025-03-09',
  },
  {
    name: '"tsog" on the eve of the 15th posts nothing and marks the day dealt with',
    stored: on({ filter: 'tsog' }),
    start: '2025-03-13T20:00:00Z',
    steps: [{ after: 0, posts: 0 }],
    bodies: [],
    sent: '2025-03-14',
  },
  {
    name: 'two passing observances go in one body, in the record\'s order',
    stored: on(),
    start: '2025-03-13T20:00:00Z',
    steps: [{ after: 0, posts: 1 }],
    bodies: [body('en', 'chotrul', 'full-moon')],
    sent: '2025-03-14',
  },
  {
    name: 'permission withdrawn holds the reminder back unmarked; it goes out once permission returns',
    stored: on(),
    start: '2025-03-08T20:00:00Z',
    steps: [
      { after: 0, permission: 'denied', posts: 0 },
      { after: 3, posts: 0 },
      { after: 5, permission: 'granted', posts: 1 },
    ],
    bodies: [body('en', 'guru-rinpoche')],
    sent: '2025-03-09',
  },
  {
    name: 'a stored time "7:30" reads as "20:00"',
    stored: on({ time: '7:30' }),
    start: '2025-03-08T19:00:00Z',
    steps: [
      { after: 0, posts: 0 },
      { after: 59, posts: 0 },
      { after: 60, posts: 1 },
    ],
    bodies: [body('en', 'guru-rinpoche')],
    sent: '2025-03-09',
  },
  {
    name: 'a stored enabled "true" (text) reads as off',
    stored: on({ enabled: 'true' }),
    start: '2025-03-08T21:00:00Z',
    steps: [{ after: 0, posts: 0 }],
    bodies: [],
    sent: null,
  },
  {
    name: 'a stored record that is not JSON reads as off',
    stored: '{"enabled": true,',
    start: '2025-03-08T21:00:00Z',
    steps: [{ after: 0, posts: 0 }],
    bodies: [],
    sent: null,
  },
  {
    name: 'on the last day of the calendar the check finds no tomorrow and the page goes on',
    stored: on(),
    start: '3199-12-31T20:00:00Z',
    steps: [
      { after: 0, posts: 0 },
      { after: 1, posts: 0 },
    ],
    bodies: [],
    sent: null,
  },
];

describe('the evening reminder check', () => {
  let shell: FakeShell;
  let unmount: (() => void) | undefined;
  let warnings: unknown[][];

  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem('zm.locale', 'en');
    permission = 'granted';
    posted = [];
    asked = 0;
    warnings = [];
    vi.spyOn(console, 'warn').mockImplementation((...args: unknown[]) => void warnings.push(args));
    Object.defineProperty(window, 'Notification', { value: FakeNotification, configurable: true, writable: true });
    shell = installFakeShell('main');
  });

  afterEach(() => {
    unmount?.();
    unmount = undefined;
    removeShell();
    vi.useRealTimers();
    localStorage.clear();
  });

  const start = async (at: string) => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'], now: Date.parse(at) });
    ({ unmount } = mount(reminderCore(), <Check />));
    await flush();
  };

  it.each(CASES)('$name', async ({ stored, start: at, steps, bodies, sent }) => {
    localStorage.setItem(NOTIFY_KEY, stored);
    permission = steps[0].permission ?? 'granted';
    await start(at);
    let minutes = 0;
    for (const step of steps) {
      if (step.permission) permission = step.permission;
      if (step.after > minutes) {
        act(() => void vi.advanceTimersByTime((step.after - minutes) * REMINDER_CHECK_MS));
        minutes = step.after;
        await flush();
      }
      expect(posted.length, `posts after ${step.after} min`).toBe(step.posts);
    }
    expect(posted).toEqual(bodies);
    expect(localStorage.getItem(NOTIFY_SENT_KEY)).toBe(sent);
    // The check never asks the user; only turning reminders on does.
    expect(asked).toBe(0);
  });

  // With the core's real stretch of a date (in UTC here): which checks ask the core anything.
  it.each([
    ['before the evening, every minute', '2025-03-08T19:50:00Z', 5, [0, 1, 2, 3, 4, 5]],
    // From the new date on, the evening is ahead again: every minute until then.
    ['after the reminder, not until the next date', '2025-03-08T20:00:00Z', 4 * 60 + 1, [0, 240, 241]],
    ['after nothing to remind of, not until the next date', '2025-03-13T23:58:00Z', 3, [0, 2, 3]],
  ])('asks the core %s', async (_name, at, minutes, asking) => {
    localStorage.setItem(NOTIFY_KEY, on({ filter: 'tsog' }));
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'], now: Date.parse(at) });
    const core = reminderCore();
    core.nextDateChange = (ms) => (Math.floor(ms / 86_400_000) + 1) * 86_400_000;
    const asked: number[] = [];
    const start = Date.parse(at);
    const timeOfDay = core.localTimeOfDay;
    core.localTimeOfDay = (ms) => {
      asked.push(Math.round((ms - start) / REMINDER_CHECK_MS));
      return timeOfDay(ms);
    };
    ({ unmount } = mount(core, <Check />));
    await flush();
    for (let minute = 1; minute <= minutes; minute += 1) {
      act(() => void vi.advanceTimersByTime(REMINDER_CHECK_MS));
      await flush();
    }
    expect(asked).toEqual(asking);
  });

  it('logs a check that fails and keeps checking', async () => {
    localStorage.setItem(NOTIFY_KEY, on());
    await start('3199-12-31T20:00:00Z');
    act(() => void vi.advanceTimersByTime(REMINDER_CHECK_MS));
    await flush();
    expect(warnings.map((warning) => warning[0])).toEqual(['reminder check failed', 'reminder check failed']);
  });

  it('starts afresh in the new language when the language changes', async () => {
    localStorage.setItem(NOTIFY_KEY, on());
    permission = 'denied';
    await start('2025-03-08T20:00:00Z');
    permission = 'granted';
    act(() => shell.deliver('locale-changed', 'de'));
    await flush();
    expect(posted).toEqual([body('de', 'guru-rinpoche')]);
  });

  it('asks the shell while the web view\'s permission is undecided', async () => {
    localStorage.setItem(NOTIFY_KEY, on());
    permission = 'default';
    shell.answer = async (command) => command === 'notification|is_permission_granted';
    await start('2025-03-08T20:00:00Z');
    expect(shell.commands()).toContain('notification|is_permission_granted');
    expect(posted).toHaveLength(1);
  });

  it('asks the shell afresh at every check, so a notification server that starts later is heard', async () => {
    localStorage.setItem(NOTIFY_KEY, on());
    permission = 'default';
    let serverThere = false;
    shell.answer = async (command) => command === 'notification|is_permission_granted' && serverThere;
    await start('2025-03-08T20:00:00Z');
    expect(posted).toEqual([]);
    expect(localStorage.getItem(NOTIFY_SENT_KEY)).toBeNull();
    serverThere = true;
    act(() => void vi.advanceTimersByTime(REMINDER_CHECK_MS));
    await flush();
    expect(posted).toHaveLength(1);
  });

  it('runs only inside the shell', async () => {
    removeShell();
    localStorage.setItem(NOTIFY_KEY, on());
    await start('2025-03-08T20:00:00Z');
    expect(posted).toEqual([]);
    expect(localStorage.getItem(NOTIFY_SENT_KEY)).toBeNull();
  });
});

describe('reading the stored reminder settings', () => {
  it.each([
    [null, { enabled: false, filter: 'all', time: '20:00' }],
    ['', { enabled: false, filter: 'all', time: '20:00' }],
    ['[true]', { enabled: false, filter: 'all', time: '20:00' }],
    ['null', { enabled: false, filter: 'all', time: '20:00' }],
    ['{"enabled":true,"filter":"festivals","time":"06:05"}', { enabled: true, filter: 'festivals', time: '06:05' }],
    ['{"enabled":1,"filter":"Tsog","time":"20:00:00"}', { enabled: false, filter: 'all', time: '20:00' }],
    ['{"enabled":true,"filter":["tsog"],"time":2000}', { enabled: true, filter: 'all', time: '20:00' }],
    ['{"enabled":true,"time":"24:00"}', { enabled: true, filter: 'all', time: '20:00' }],
    ['{"enabled":true,"time":"19:60"}', { enabled: true, filter: 'all', time: '20:00' }],
    ['{"enabled":true,"time":"１９:３０"}', { enabled: true, filter: 'all', time: '20:00' }],
    ['{"enabled":true,"time":"23:59"}', { enabled: true, filter: 'all', time: '23:59' }],
  ])('%s reads as %j', (stored, expected) => {
    expect(parseReminderSettings(stored)).toEqual(expected);
  });
});

describe('the reminder settings block', () => {
  let unmount: (() => void) | undefined;
  let host: HTMLElement;

  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem('zm.locale', 'en');
    permission = 'default';
    asked = 0;
    Object.defineProperty(window, 'Notification', { value: FakeNotification, configurable: true, writable: true });
  });

  afterEach(() => {
    unmount?.();
    unmount = undefined;
    removeShell();
    localStorage.clear();
  });

  const draw = async () => {
    ({ unmount, host } = mount(reminderCore(), <ReminderBlock />));
    await flush();
  };
  const box = () => host.querySelector<HTMLInputElement>('.row-toggle input')!;
  const stored = () => JSON.parse(localStorage.getItem(NOTIFY_KEY) ?? 'null');
  const tick = async () => {
    act(() => box().click());
    await flush();
    await flush();
  };

  it.each([
    ['the system grants it', 'granted' as const, true],
    ['the system refuses it', 'denied' as const, false],
  ])('turning reminders on asks for permission; %s', async (_name, answer, enabled) => {
    installFakeShell('main');
    FakeNotification.requestPermission = async () => {
      asked += 1;
      return answer;
    };
    await draw();
    expect(host.querySelector('.row-options')).toBeNull();
    await tick();
    expect(asked).toBe(1);
    expect(stored()).toEqual({ enabled, filter: 'all', time: '20:00' });
    expect(box().checked).toBe(enabled);
    expect(host.querySelector('.warn')?.textContent ?? null).toBe(enabled ? null : 'en:notify.denied');
    expect(host.querySelector('.row-options') !== null).toBe(enabled);
  });

  it('outside the shell ticking the box shows the denied line and leaves reminders off', async () => {
    await draw();
    await tick();
    expect(stored()).toEqual({ enabled: false, filter: 'all', time: '20:00' });
    expect(host.querySelector('.warn')!.textContent).toBe('en:notify.denied');
  });

  it('stores the filter and the time as chosen, and "20:00" for an emptied time', async () => {
    installFakeShell('main');
    localStorage.setItem(NOTIFY_KEY, on({ time: '21:15', filter: 'festivals' }));
    localStorage.setItem(NOTIFY_SENT_KEY, '2025-03-09');
    await draw();
    const select = host.querySelector<HTMLSelectElement>('.row-options select')!;
    const time = host.querySelector<HTMLInputElement>('.row-options input[type="time"]')!;
    expect([...select.options].map((option) => [option.value, option.textContent])).toEqual([
      ['all', 'en:subscribe.feed.all.label'],
      ['tsog', 'en:subscribe.feed.tsog.label'],
      ['festivals', 'en:subscribe.feed.festivals.label'],
    ]);
    expect(select.value).toBe('festivals');
    expect(time.value).toBe('21:15');

    select.value = 'tsog';
    act(() => void select.dispatchEvent(new Event('change')));
    await flush();
    expect(stored()).toEqual({ enabled: true, filter: 'tsog', time: '21:15' });

    time.value = '';
    act(() => void time.dispatchEvent(new Event('change')));
    await flush();
    expect(stored()).toEqual({ enabled: true, filter: 'tsog', time: '20:00' });
    expect(time.value).toBe('20:00');

    // Off keeps what was dealt with, and asks nothing.
    await tick();
    expect(stored()).toEqual({ enabled: false, filter: 'tsog', time: '20:00' });
    expect(localStorage.getItem(NOTIFY_SENT_KEY)).toBe('2025-03-09');
    expect(asked).toBe(0);
  });
});
