// The calendar core (C++ compiled to WebAssembly) as the page sees it. Every call answers with the
// JSON text of the core's one writer; a failure inside the core arrives as {"error": …} and is
// thrown here as a CoreError, so callers catch it like any JavaScript error.
import { compileCore } from './compile';
import createZenmoraCore from './dist/zenmora-core.mjs';

export { compileCore };

export type IsoDate = string;

export interface Observance {
  key: string;
  kind: 'monthly' | 'losar' | 'duchen';
}

export interface HaircutAdvice {
  day: number;
  favourable: boolean;
}

export interface EclipseRecord {
  body: 'lunar' | 'solar';
  kind: 'total' | 'annular' | 'penumbral' | 'partial';
  peak: string;
}

export interface DayRecord {
  iso: IsoDate;
  westernDay: number;
  westernMonth: number;
  weekday: number;
  tibetanDay: number;
  tibetanMonth: number;
  tibetanYear: number;
  isRepeatedDay: boolean;
  absorbedDay: number | null;
  illumination: number;
  waxing: boolean;
  isToday: boolean;
  observances: Observance[];
  haircut: HaircutAdvice | null;
  eclipse: EclipseRecord | null;
}

export interface YearAttributes {
  element: string | null;
  animal: string | null;
  number: number;
}

export interface CivilDate {
  year: number;
  month: number;
  day: number;
}

export interface YearMonth {
  year: number;
  month: number;
}

export type ObservanceFilter = 'all' | 'tsog' | 'festivals';
export type MoonPhase = 'full' | 'new' | 'first' | 'waxing' | 'waning';

export class CoreError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'CoreError';
  }
}

// The raw embind module: every function answers with JSON text.
interface RawCore {
  [name: string]: (...args: never[]) => string;
}

function read<T>(text: string): T {
  const value = JSON.parse(text) as unknown;
  if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
    const record = value as Record<string, unknown>;
    const keys = Object.keys(record);
    if (keys.length === 1 && keys[0] === 'error' && typeof record.error === 'string') {
      throw new CoreError(record.error);
    }
  }
  return value as T;
}

export type LanguageCode = 'uk' | 'en' | 'es' | 'de' | 'fr' | 'ru';

export interface Language {
  code: LanguageCode;
  bcp47: string;
  native: string;
  english: string;
  pluralShape: 'slavic' | 'one-other' | 'zero-one-other';
  declinesMonths: boolean;
  draft: boolean;
}

export type Params = Record<string, string | number>;

// Bound to one language; a new one is made whenever the window's language changes.
export interface Translator {
  readonly locale: LanguageCode;
  t(key: string, params?: Params): string;
  plural(key: string, n: number, params?: Params): string;
  has(key: string): boolean;
}

export interface TibetanWeekday {
  latin: string;
  planet: string;
}

// Languages, catalogs and the formatting of calendar facts. Every text comes from the core.
export interface Localization {
  languages(): Language[];
  referenceLocale: LanguageCode;
  isSupportedLocale(value: unknown): value is LanguageCode;
  localeFromPreferences(tags?: string | readonly string[] | null): LanguageCode;
  // The stored "zm.locale" value when supported, else the preferred languages decide.
  initialLocale(stored: string | null, preferred: readonly string[]): LanguageCode;
  makeTranslator(code: LanguageCode): Translator;
  optionalText(t: Translator, key: string): string | null;
  referenceText(key: string): string;
  exemptKeys(code: LanguageCode): string[];
  expectedKeys(code: LanguageCode): string[];
  missingKeys(code: LanguageCode): string[];
  completeness(code: LanguageCode): number;

  monthNominative(t: Translator, month: number): string;
  monthShort(t: Translator, month: number): string;
  monthForDate(t: Translator, month: number): string;
  formatDate(t: Translator, day: IsoDate, options?: { short?: boolean; year?: boolean }): string;
  weekdayLong(t: Translator, weekday: number): string;
  weekdayShort(t: Translator, weekday: number): string;
  weekdayInitial(t: Translator, weekday: number): string;
  tibetanWeekday(t: Translator, weekday: number): TibetanWeekday;
  tibetanWeekdayScript(weekday: number): { full: string; short: string };
  tibetanNumerals(n: number): string;
  tibetanMonthName(t: Translator, month: number): string;
  tibetanMonthOrdinal(t: Translator, month: number): string;
  yearLabel(t: Translator, attributes: YearAttributes, options?: { number?: boolean }): string;
  moonPhaseText(t: Translator, phase: MoonPhase): string;
  eclipseLabel(t: Translator, eclipse: EclipseRecord): string;
  eclipsePeakText(t: Translator, eclipse: EclipseRecord): string;
  haircutReading(t: Translator, haircut: HaircutAdvice): string;
  haircutVerdict(t: Translator, haircut: HaircutAdvice): string;
  observanceTitle(t: Translator, observance: Observance): string;
  observanceNote(t: Translator, observance: Observance): string;
  observanceDetail(t: Translator, observance: Observance): string | null;
  observanceShortTitle(t: Translator, observance: Observance): string;
  countdownText(t: Translator, days: number): string;
  daysBetween(from: IsoDate, to: IsoDate): number;
  // The menu-bar title of a day: "1 · Losar", "10 · tsok", "8 ·", "12".
  trayTitle(record: DayRecord, t: Translator): string;
}

export interface FeedRequest {
  kind: ObservanceFilter;
  locale: LanguageCode;
  // Western years, both included; without them this year and the next two.
  from?: number;
  to?: number;
  // The eclipses as timed events at their peak.
  eclipses?: boolean;
}

export interface Core extends Localization {
  timeZone(): string;
  setTimeZone(zone: string): string;
  // Calls `listener` after each change of the configured zone, until the returned function is
  // called. What was worked out for the zone before (a date and how long it holds) is stale then.
  onTimeZoneChange(listener: () => void): () => void;
  isKnownZone(zone: string): boolean;
  isoInZone(instantMs: number, zone?: string): IsoDate;
  todayIso(): IsoDate;
  // The first instant (ms since the epoch) after `instantMs` at which the date in the configured
  // zone differs from that instant's: the next local midnight, or a change of the clocks that makes
  // the date jump or go back. Until then isoInZone of every instant gives the same date.
  nextDateChange(instantMs: number): number;
  // "HH:MM" of the instant in the configured zone, so that it always agrees with todayIso.
  localTimeOfDay(instantMs: number): string;
  addDays(day: IsoDate, n: number): IsoDate;
  // The parts of a date the calendar covers; null for any other text or a year outside the range.
  supportedDate(day: string): CivilDate | null;
  // Steps that stay inside the covered years: null where the step would leave them.
  shiftDay(day: IsoDate, n: number): IsoDate | null;
  shiftMonth(year: number, month: number, n: number): YearMonth | null;
  moonPhase(tibetanDay: number): MoonPhase;
  dayRecordOf(day: IsoDate): DayRecord;
  todayRecord(): DayRecord;
  monthDays(year: number, month: number): DayRecord[];
  weekDays(day: IsoDate): DayRecord[];
  yearDays(year: number): DayRecord[][];
  upcomingDays(limit?: number, horizon?: number): DayRecord[];
  yearAttributesOf(day: IsoDate): YearAttributes;
  observanceMatches(filter: ObservanceFilter, observance: Observance): boolean;
  filterObservances(record: DayRecord, filter: ObservanceFilter): Observance[];
  // The iCalendar document `zenmora-cal feed` writes: one all-day event per observance day.
  calendarFeed(request: FeedRequest): string;
}

// Placeholder values cross as a plain object whose values are texts or numbers.
function paramsOf(params?: Params): Params {
  return params ?? {};
}

// Texts kept at most: far more than the views ask for (month and weekday names, observance
// titles, countdowns), so that a long session cannot grow the store without end.
const TEXTS_KEPT = 4096;

export function wrapCore(raw: RawCore): Core {
  const call = <T>(name: string, ...args: unknown[]): T =>
    read<T>((raw[name] as (...a: unknown[]) => string)(...args));

  // A text of the catalogs depends on nothing but its language and arguments: the catalogs are
  // built into the core. A view draws the same month names, weekday initials and observance
  // titles hundreds of times, and each crossing into the core costs more than the text, so each
  // text is asked for once. Records are never kept: they follow today and the time zone.
  const texts = new Map<string, unknown>();
  const remember = <T>(key: string, make: () => T): T => {
    if (texts.has(key)) return texts.get(key) as T;
    const value = make();
    if (texts.size >= TEXTS_KEPT) texts.clear();
    texts.set(key, value !== null && typeof value === 'object' ? Object.freeze(value) : value);
    return value;
  };
  const text = <T>(name: string, ...args: (string | number | boolean)[]): T =>
    remember(`${name}\u0000${args.join('\u0000')}`, () => call<T>(name, ...args));

  const translators = new Map<LanguageCode, Translator>();
  const makeTranslator = (code: LanguageCode): Translator => {
    let translator = translators.get(code);
    if (!translator) {
      call<boolean>('checkLocale', code);
      translator = Object.freeze({
        locale: code,
        // With parameters a text is made afresh; without, it keeps its placeholders and is kept.
        t: (key: string, params?: Params) =>
          params === undefined
            ? remember(`t\u0000${code}\u0000${key}`, () => call<string>('t', code, key, {}, false))
            : call<string>('t', code, key, paramsOf(params), true),
        plural: (key: string, n: number, params?: Params) => call<string>('plural', code, key, n, paramsOf(params)),
        has: (key: string) => text<boolean>('has', code, key),
      });
      translators.set(code, translator);
    }
    return translator;
  };

  const zoneListeners = new Set<() => void>();

  const core: Core = {
    timeZone: () => call('timeZone'),
    setTimeZone: (zone) => {
      const set = call<string>('setTimeZone', zone);
      for (const listener of [...zoneListeners]) listener();
      return set;
    },
    onTimeZoneChange: (listener) => {
      // A wrapper of its own, so that each stop removes its own addition.
      const entry = () => listener();
      zoneListeners.add(entry);
      return () => void zoneListeners.delete(entry);
    },
    isKnownZone: (zone) => call('isKnownZone', zone),
    isoInZone: (instantMs, zone = '') => call('isoInZone', instantMs, zone),
    todayIso: () => call('todayIso'),
    nextDateChange: (instantMs) => call('nextDateChange', instantMs, ''),
    localTimeOfDay: (instantMs) => call('localTimeOfDay', instantMs),
    addDays: (day, n) => call('addDays', day, n),
    supportedDate: (day) => call('supportedDate', day),
    shiftDay: (day, n) => call('shiftDay', day, n),
    shiftMonth: (year, month, n) => call('shiftMonth', year, month, n),
    moonPhase: (tibetanDay) => call('moonPhase', tibetanDay),
    dayRecordOf: (day) => call('dayRecordOf', day),
    todayRecord: () => call('todayRecord'),
    monthDays: (year, month) => call('monthDays', year, month),
    weekDays: (day) => call('weekDays', day),
    yearDays: (year) => call('yearDays', year),
    upcomingDays: (limit = 5, horizon = 70) => call('upcomingDays', limit, horizon),
    yearAttributesOf: (day) => call('yearAttributesOf', day),
    observanceMatches: (filter, observance) => call('observanceMatches', filter, observance.key, observance.kind),
    filterObservances: (record, filter) => record.observances.filter((o) => core.observanceMatches(filter, o)),
    calendarFeed: ({ kind, locale, from = 0, to = 0, eclipses = false }) =>
      call('calendarFeed', kind, from, to, locale, eclipses),

    languages: () => call('languages'),
    referenceLocale: 'uk',
    isSupportedLocale: (value: unknown): value is LanguageCode =>
      typeof value === 'string' && call<boolean>('isSupportedLocale', value),
    localeFromPreferences: (tags) =>
      call('localeFromPreferences', tags == null ? [] : typeof tags === 'string' ? [tags] : [...tags]),
    initialLocale: (stored, preferred) => call('initialLocale', stored ?? '', stored !== null, [...preferred]),
    makeTranslator,
    optionalText: (t, key) => call('optionalText', t.locale, key),
    referenceText: (key) => call('referenceText', key),
    exemptKeys: (code) => call('exemptKeys', code),
    expectedKeys: (code) => call('expectedKeys', code),
    missingKeys: (code) => call('missingKeys', code),
    completeness: (code) => call('completeness', code),

    monthNominative: (t, month) => text('monthNominative', t.locale, month),
    monthShort: (t, month) => text('monthShort', t.locale, month),
    monthForDate: (t, month) => text('monthForDate', t.locale, month),
    formatDate: (t, day, options = {}) => call('formatDate', t.locale, day, !!options.short, !!options.year),
    weekdayLong: (t, weekday) => text('weekdayLong', t.locale, weekday),
    weekdayShort: (t, weekday) => text('weekdayShort', t.locale, weekday),
    weekdayInitial: (t, weekday) => text('weekdayInitial', t.locale, weekday),
    tibetanWeekday: (t, weekday) => text('tibetanWeekday', t.locale, weekday),
    tibetanWeekdayScript: (weekday) => text('tibetanWeekdayScript', weekday),
    tibetanNumerals: (n) => text('tibetanNumerals', n),
    tibetanMonthName: (t, month) => text('tibetanMonthName', t.locale, month),
    tibetanMonthOrdinal: (t, month) => text('tibetanMonthOrdinal', t.locale, month),
    yearLabel: (t, attributes, options = {}) =>
      call('yearLabel', t.locale, attributes.element ?? '', attributes.animal ?? '', attributes.number, !!options.number),
    moonPhaseText: (t, phase) => text('moonPhaseText', t.locale, phase),
    eclipseLabel: (t, eclipse) => text('eclipseLabel', t.locale, eclipse.body, eclipse.kind),
    eclipsePeakText: (t, eclipse) => call('eclipsePeakText', t.locale, eclipse.peak),
    haircutReading: (t, haircut) => text('haircutReading', t.locale, haircut.day, haircut.favourable),
    haircutVerdict: (t, haircut) => text('haircutVerdict', t.locale, haircut.day, haircut.favourable),
    observanceTitle: (t, o) => text('observanceTitle', t.locale, o.key, o.kind),
    observanceNote: (t, o) => text('observanceNote', t.locale, o.key, o.kind),
    observanceDetail: (t, o) => text('observanceDetail', t.locale, o.key, o.kind),
    observanceShortTitle: (t, o) => text('observanceShortTitle', t.locale, o.key, o.kind),
    countdownText: (t, days) => text('countdownText', t.locale, days),
    daysBetween: (from, to) => call('daysBetween', from, to),
    trayTitle: (record, t) =>
      call('trayTitle', t.locale, record.tibetanDay, record.observances.map((o) => [o.key, o.kind])),
  };
  return core;
}

let loading: Promise<Core> | undefined;

// Loads the module once, from the compilation compileCore started (or starts it now); the zone
// starts as the core's initial one until the page sets it.
export function loadCore(): Promise<Core> {
  loading ??= new Promise<RawCore>((resolve, reject) => {
    const compiled = compileCore();
    const options = {
      // The module's own loader would fetch the file a second time.
      instantiateWasm(imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance) => void) {
        compiled
          .then((module) => WebAssembly.instantiate(module, imports))
          .then(receive, reject);
        return {};
      },
    };
    (createZenmoraCore as (options: Record<string, unknown>) => Promise<RawCore>)(options).then(resolve, reject);
  }).then(wrapCore);
  return loading;
}
