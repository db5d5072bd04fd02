// The calendar core (C++ compiled to WebAssembly) as the page sees it. Every call answers with the
// JSON text of the core's one writer; a failure inside the core arrives as {"error": …} and is
// thrown here as a CoreError, so callers catch it like any JavaScript error.
import createZenmoraCore from './dist/zenmora-core.mjs';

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

export interface Core {
  timeZone(): string;
  setTimeZone(zone: string): string;
  isKnownZone(zone: string): boolean;
  isoInZone(instantMs: number, zone?: string): IsoDate;
  todayIso(): IsoDate;
  addDays(day: IsoDate, n: number): IsoDate;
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
}

export function wrapCore(raw: RawCore): Core {
  const call = <T>(name: string, ...args: unknown[]): T =>
    read<T>((raw[name] as (...a: unknown[]) => string)(...args));
  const core: Core = {
    timeZone: () => call('timeZone'),
    setTimeZone: (zone) => call('setTimeZone', zone),
    isKnownZone: (zone) => call('isKnownZone', zone),
    isoInZone: (instantMs, zone = '') => call('isoInZone', instantMs, zone),
    todayIso: () => call('todayIso'),
    addDays: (day, n) => call('addDays', day, n),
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
  };
  return core;
}

let loading: Promise<Core> | undefined;

// Loads the module once; the zone starts as the core's initial one until the page sets it.
export function loadCore(): Promise<Core> {
  loading ??= (createZenmoraCore as () => Promise<RawCore>)().then(wrapCore);
  return loading;
}
