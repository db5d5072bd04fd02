// The addresses of the publisher's calendar feed. The publisher itself is a build setting
// (bridge.feedBase); without one there is nothing to subscribe to.
import type { ObservanceFilter } from '../core/core';

export type Feed = ObservanceFilter;
export const FEEDS: readonly Feed[] = ['all', 'tsog', 'festivals'];

// Google Calendar's page that adds a calendar by its address.
const WEB_CALENDAR_ADD = 'https://calendar.google.com/calendar/r';

// The whole feed for "all"; the others name their kind.
export function feedAddress(base: string, feed: Feed): string {
  const address = `${base}/calendar.ics`;
  return feed === 'all' ? address : `${address}?kind=${feed}`;
}

// The same feed for the system's calendar application, which subscribes to webcal: addresses.
export function systemCalendarAddress(address: string): string {
  return address.replace(/^https:/, 'webcal:');
}

export function webCalendarAddress(address: string): string {
  return `${WEB_CALENDAR_ADD}?cid=${encodeURIComponent(address)}`;
}
