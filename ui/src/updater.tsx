// The update holder of each window. The update service does not exist yet, so the state stays
// "idle" and the operations do nothing; the views already read it through useUpdater.
import { createContext, type ComponentChildren } from 'preact';
import { useContext, useMemo } from 'preact/hooks';
import type { Translator } from '../core/core';
import { useLocale } from './locale';

export type UpdateState =
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'current' }
  | { kind: 'available'; version: string; notes: string | null }
  | { kind: 'downloading'; percent: number }
  | { kind: 'ready' }
  | { kind: 'failed' };

export interface UpdaterValue {
  state: UpdateState;
  t: Translator;
  check(silent: boolean): void;
  install(): void;
  later(): void;
  skip(): void;
  relaunch(): void;
}

const UpdaterContext = createContext<UpdaterValue | null>(null);

const IDLE: UpdateState = { kind: 'idle' };
const nothing = () => undefined;

export function UpdaterProvider({ children }: { children: ComponentChildren }) {
  const { t } = useLocale();
  const value = useMemo<UpdaterValue>(
    () => ({ state: IDLE, t, check: nothing, install: nothing, later: nothing, skip: nothing, relaunch: nothing }),
    [t],
  );
  return <UpdaterContext.Provider value={value}>{children}</UpdaterContext.Provider>;
}

export function useUpdater(): UpdaterValue {
  const value = useContext(UpdaterContext);
  if (!value) throw new Error('useUpdater outside UpdaterProvider');
  return value;
}
