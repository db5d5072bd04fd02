// Translation reports: texts a reader flagged as odd, kept on this computer until cleared, and
// handed on as plain text. Nothing is sent anywhere.
import type { Language } from '../core/core';
import { readStored, writeStored } from './storage';

export const REPORTS_KEY = 'zm.reports';
// A notice of this page only; the other window reads the store again when it next needs it.
export const REPORTS_CHANGED = 'zm-reports-changed';

export type ReportScreen = 'panel' | 'today' | 'month' | 'day' | 'facts';

export interface Report {
  key: string;
  locale: string;
  screen: string;
  shown: string;
  reference: string;
  // ISO 8601 UTC with milliseconds, e.g. 2025-03-13T18:00:00.000Z.
  at: string;
}

const FIELDS = ['key', 'locale', 'screen', 'shown', 'reference', 'at'] as const;

function isReport(value: unknown): value is Report {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return FIELDS.every((field) => typeof record[field] === 'string');
}

// Oldest first. A value that is not a JSON array reads as no reports; an entry that is not a
// whole report cannot be exported and is left out.
export function readReports(): Report[] {
  const stored = readStored(REPORTS_KEY);
  if (stored === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter(isReport).map((report) => {
    const { key, locale, screen, shown, reference, at } = report;
    return { key, locale, screen, shown, reference, at };
  });
}

function announce(): void {
  window.dispatchEvent(new Event(REPORTS_CHANGED));
}

// One record per text and language: a new flag replaces the older one and goes to the end.
export function addReport(report: Report): void {
  const kept = readReports().filter((held) => held.key !== report.key || held.locale !== report.locale);
  kept.push(report);
  writeStored(REPORTS_KEY, JSON.stringify(kept));
  announce();
}

export function clearReports(): void {
  try {
    window.localStorage.removeItem(REPORTS_KEY);
  } catch {
    // Storage that cannot be reached holds nothing to clear.
  }
  announce();
}

// Five lines a record, each label padded to ten characters so the values line up; records apart
// by an empty line; no line end at the very end.
export function exportReports(reports: readonly Report[], languages: readonly Language[]): string {
  return reports
    .map((report) => {
      const language = languages.find((candidate) => candidate.code === report.locale);
      return [
        report.key,
        `  language: ${language ? language.english : report.locale} (${report.locale})`,
        `  screen:   ${report.screen}`,
        `  shows:    ${report.shown}`,
        `  uk says:  ${report.reference}`,
      ].join('\n');
    })
    .join('\n\n');
}
