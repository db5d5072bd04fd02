// The update holder of each window: the state of the update prompt, the silent check at start and
// once a day, and the operations the banner, the panel line and the status line offer. Each window
// holds its own; snoozing or skipping in one clears the offer in both through "update-dismissed".
import { createContext, type ComponentChildren } from 'preact';
import { useCallback, useContext, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Translator } from '../core/core';
import { broadcast, isInShell, listen, request, send } from './bridge';
import { useLocale } from './locale';
import { readStored, writeStored } from './storage';

export type UpdateState =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'current' }
  | { kind: 'available'; version: string; notes: string | null }
  | { kind: 'downloading'; percent: number }
  | { kind: 'ready' }
  | { kind: 'failed' }
  // This installation is the package manager's: its updates come from there, not from here.
  | { kind: 'managed' };

export interface UpdaterValue {
  state: UpdateState;
  t: Translator;
  check(silent: boolean): void;
  install(): void;
  later(): void;
  skip(): void;
  relaunch(): void;
}

// What a successful check of the shell's update service answers.
export interface UpdateHandle {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export const SNOOZED_UNTIL_KEY = 'zm.update.snoozedUntil';
export const SKIPPED_KEY = 'zm.update.skipped';
export const UPDATE_DISMISSED = 'update-dismissed';
// A notice of this window alone: the banner scrolls into view.
export const SHOW_UPDATE = 'zm-show-update';
export const CHECK_PERIOD_MS = 86_400_000;
export const SNOOZE_MS = 259_200_000;
export const CURRENT_SHOWN_MS = 4_000;
// The shell's answer for an installation the system's package manager owns.
export const PACKAGE_MANAGER_ANSWER = 'updates come from the package manager';

const IDLE: UpdateState = { kind: 'idle' };
const CHECKING: UpdateState = { kind: 'checking' };
const CURRENT: UpdateState = { kind: 'current' };
const READY: UpdateState = { kind: 'ready' };
const FAILED: UpdateState = { kind: 'failed' };
const MANAGED: UpdateState = { kind: 'managed' };

// A version the user skipped, or any version while the snooze lasts, is not offered by a silent check.
export function suppressed(version: string, now: number): boolean {
  if (readStored(SKIPPED_KEY) === version) return true;
  const until = Number(readStored(SNOOZED_UNTIL_KEY) ?? 0);
  return Number.isFinite(until) && until > now;
}

export function downloadPercent(received: number, total: number): number {
  if (!(total > 0)) return 0;
  return Math.min(100, Math.max(0, Math.round((received / total) * 100)));
}

function isHandle(value: unknown): value is UpdateHandle {
  if (value === null || typeof value !== 'object') return false;
  const handle = value as Partial<UpdateHandle>;
  return typeof handle.rid === 'number' && typeof handle.version === 'string';
}

// While an installation runs or waits for its restart, a silent check has nothing to change.
function busy(state: UpdateState): boolean {
  return state.kind === 'downloading' || state.kind === 'ready';
}

const UpdaterContext = createContext<UpdaterValue | null>(null);

export function UpdaterProvider({ children }: { children: ComponentChildren }) {
  const { t } = useLocale();
  const [state, setState] = useState<UpdateState>(IDLE);
  const lastCheck = useRef<UpdateHandle | null>(null);
  const currentTimer = useRef<ReturnType<typeof setTimeout>>();

  const check = useCallback((silent: boolean) => {
    if (!isInShell()) return;
    if (!silent) setState(CHECKING);
    const settle = (next: UpdateState) => setState((now) => (silent && busy(now) ? now : next));
    request<unknown>('updater|check').then(
      (answer) => {
        const handle = isHandle(answer) ? answer : null;
        lastCheck.current = handle;
        if (!handle) {
          if (silent) return settle(IDLE);
          setState(CURRENT);
          clearTimeout(currentTimer.current);
          currentTimer.current = setTimeout(
            () => setState((now) => (now.kind === 'current' ? IDLE : now)),
            CURRENT_SHOWN_MS,
          );
          return;
        }
        if (silent && suppressed(handle.version, Date.now())) return settle(IDLE);
        settle({ kind: 'available', version: handle.version, notes: handle.body ? handle.body : null });
        // After the banner is drawn, so that it can be found.
        if (!silent) setTimeout(() => window.dispatchEvent(new Event(SHOW_UPDATE)), 0);
      },
      (error: unknown) => {
        if (error === PACKAGE_MANAGER_ANSWER) return settle(MANAGED);
        console.warn('update check failed', error);
        if (!silent) setState(FAILED);
      },
    );
  }, []);

  const install = useCallback(() => {
    const handle = lastCheck.current;
    if (!isInShell() || !handle) return;
    setState({ kind: 'downloading', percent: 0 });
    let total = 0;
    let received = 0;
    const onEvent = (message: DownloadEvent) => {
      if (message?.event === 'Started') {
        const length = message.data?.contentLength;
        total = typeof length === 'number' && Number.isFinite(length) ? length : 0;
      } else if (message?.event === 'Progress') {
        const chunk = message.data?.chunkLength;
        if (typeof chunk === 'number' && Number.isFinite(chunk)) received += chunk;
        setState({ kind: 'downloading', percent: downloadPercent(received, total) });
      } else if (message?.event === 'Finished') {
        setState(READY);
      }
    };
    request('updater|download_and_install', { rid: handle.rid, onEvent }).then(
      () => setState(READY),
      (error: unknown) => {
        console.warn('update install failed', error);
        setState(FAILED);
      },
    );
  }, []);

  const later = useCallback(() => {
    writeStored(SNOOZED_UNTIL_KEY, String(Date.now() + SNOOZE_MS));
    setState(IDLE);
    broadcast(UPDATE_DISMISSED, null);
  }, []);

  const skip = useCallback(() => {
    const version = lastCheck.current?.version;
    if (version) writeStored(SKIPPED_KEY, version);
    setState(IDLE);
    broadcast(UPDATE_DISMISSED, null);
  }, []);

  const relaunch = useCallback(() => send('process|restart'), []);

  useEffect(
    () => listen(UPDATE_DISMISSED, () => setState((now) => (now.kind === 'available' ? IDLE : now))),
    [],
  );

  useEffect(() => {
    check(true);
    const daily = setInterval(() => check(true), CHECK_PERIOD_MS);
    return () => {
      clearInterval(daily);
      clearTimeout(currentTimer.current);
    };
  }, [check]);

  const value = useMemo<UpdaterValue>(
    () => ({ state, t, check, install, later, skip, relaunch }),
    [state, t, check, install, later, skip, relaunch],
  );
  return <UpdaterContext.Provider value={value}>{children}</UpdaterContext.Provider>;
}

export function useUpdater(): UpdaterValue {
  const value = useContext(UpdaterContext);
  if (!value) throw new Error('useUpdater outside UpdaterProvider');
  return value;
}
