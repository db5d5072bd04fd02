// A small stand-in for the calendar core: records come from a table the test fills, and every
// text is the name of the operation with its arguments, so a test can see which one was drawn.
import type { Core, DayRecord, IsoDate, LanguageCode, Translator } from '../core/core';

const LANGUAGES: readonly LanguageCode[] = ['uk', 'en', 'es', 'de', 'fr', 'ru'];

export function dayRecord(iso: IsoDate, fields: Partial<DayRecord> = {}): DayRecord {
  const [, month, day] = iso.split('-').map(Number);
  return {
    iso,
    westernDay: day,
    westernMonth: month,
    weekday: 5,
    tibetanDay: 12,
    tibetanMonth: 1,
    tibetanYear: 2152,
    isRepeatedDay: false,
    absorbedDay: null,
    illumination: 0.8,
    waxing: true,
    isToday: false,
    observances: [],
    haircut: null,
    eclipse: null,
    ...fields,
  };
}

function describe(value: unknown): string {
  if (value && typeof value === 'object' && 'locale' in value) return (value as Translator).locale;
  if (value && typeof value === 'object' && 'iso' in value) return (value as DayRecord).iso;
  if (value && typeof value === 'object' && 'key' in value) return String((value as { key: string }).key);
  return JSON.stringify(value);
}

export interface FakeCore extends Core {
  today: IsoDate;
  records: Map<IsoDate, DayRecord>;
  upcoming: DayRecord[];
}

export function makeFakeCore(today: IsoDate = '2025-03-13'): FakeCore {
  const translators = new Map<LanguageCode, Translator>();
  const known: Partial<FakeCore> = {
    today,
    records: new Map(),
    upcoming: [],
    referenceLocale: 'uk',
    todayIso() {
      return fake.today;
    },
    // The fake's today moves only when a test sets it, never with the clock, so it vouches for no
    // later instant: a clock reads it at every check.
    nextDateChange(instantMs: number) {
      return instantMs;
    },
    onTimeZoneChange() {
      return () => {};
    },
    dayRecordOf(iso: IsoDate) {
      return fake.records.get(iso) ?? dayRecord(iso, { isToday: iso === fake.today });
    },
    todayRecord() {
      return fake.dayRecordOf(fake.today);
    },
    upcomingDays() {
      return fake.upcoming;
    },
    isSupportedLocale(value: unknown): value is LanguageCode {
      return typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);
    },
    initialLocale(stored: string | null, preferred: readonly string[]) {
      if (fake.isSupportedLocale(stored)) return stored;
      return fake.localeFromPreferences(preferred);
    },
    localeFromPreferences(tags) {
      const list = tags == null ? [] : typeof tags === 'string' ? [tags] : [...tags];
      for (const tag of list) {
        const primary = tag.toLowerCase().split(/[-_]/)[0];
        if (fake.isSupportedLocale(primary)) return primary;
      }
      return 'uk';
    },
    makeTranslator(code: LanguageCode) {
      let translator = translators.get(code);
      if (!translator) {
        translator = {
          locale: code,
          t: (key, params) => (params ? `${code}:${key}${JSON.stringify(params)}` : `${code}:${key}`),
          plural: (key, n) => `${code}:${key}#${n}`,
          has: () => true,
        };
        translators.set(code, translator);
      }
      return translator;
    },
    daysBetween(from: IsoDate, to: IsoDate) {
      return Math.round((Date.parse(to) - Date.parse(from)) / 86_400_000);
    },
    trayTitle(record: DayRecord, t: Translator) {
      return `${t.locale}:title-of-${record.iso}`;
    },
    tibetanWeekdayScript(weekday: number) {
      return { full: `full-tib-${weekday}`, short: `short-tib-${weekday}` };
    },
    tibetanWeekday(t: Translator, weekday: number) {
      return { latin: `${t.locale}:latin-${weekday}`, planet: `${t.locale}:planet-${weekday}` };
    },
    moonPhase() {
      return 'waxing';
    },
    yearAttributesOf() {
      return { element: 'wood', animal: 'snake', number: 2152 };
    },
    // The covered years are 807–3199, as in the core; dates are worked out in UTC.
    supportedDate(text: string) {
      const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
      if (!match) return null;
      const [year, month, day] = match.slice(1).map(Number);
      const date = new Date(Date.UTC(year, month - 1, day));
      if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
      return year >= 807 && year <= 3199 ? { year, month, day } : null;
    },
    shiftDay(iso: IsoDate, n: number) {
      if (!fake.supportedDate(iso)) return null;
      const shifted = new Date(Date.parse(`${iso}T00:00:00Z`) + n * 86_400_000).toISOString().slice(0, 10);
      return fake.supportedDate(shifted) ? shifted : null;
    },
    shiftMonth(year: number, month: number, n: number) {
      const index = year * 12 + month - 1 + n;
      const shifted = { year: Math.floor(index / 12), month: (((index % 12) + 12) % 12) + 1 };
      return year >= 807 && year <= 3199 && shifted.year >= 807 && shifted.year <= 3199 ? shifted : null;
    },
    calendarFeed({ kind, locale }) {
      return `BEGIN:VCALENDAR\r\nX-WR-CALNAME:${locale}:feed.${kind}\r\nEND:VCALENDAR\r\n`;
    },
  };
  // Every other formatting operation answers with its own name and arguments.
  const fake = new Proxy(known as FakeCore, {
    get(target, name, receiver) {
      if (name in target) return Reflect.get(target, name, receiver);
      if (typeof name !== 'string' || name === 'then' || name === 'toJSON') return undefined;
      return (...args: unknown[]) => `${name}(${args.map(describe).join(',')})`;
    },
  });
  return fake;
}
