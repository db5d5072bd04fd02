// The page's only way to the native shell. Inside the shell, `window.zenmoraShell` is defined
// before any script of the page runs (docs/shell-bridge.md); in a plain browser it is absent and
// every operation here quietly does nothing, so the page runs there too.

export type CommandArgs = Record<string, unknown>;
export type Unsubscribe = () => void;

export interface ZenmoraShell {
  readonly label: string;
  // The calendar feed's publisher address this build was configured with, or null.
  readonly feedBase?: string | null;
  invoke(command: string, args?: CommandArgs): Promise<unknown>;
  emit(event: string, payload: unknown): Promise<void>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unsubscribe>;
}

declare global {
  interface Window {
    zenmoraShell?: ZenmoraShell;
  }
}

export type WindowLabel = 'main' | 'panel' | (string & {});

function shell(): ZenmoraShell | undefined {
  if (typeof window === 'undefined') return undefined;
  const candidate = window.zenmoraShell as Partial<ZenmoraShell> | undefined;
  if (candidate === null || typeof candidate !== 'object') return undefined;
  if (typeof candidate.invoke !== 'function') return undefined;
  return candidate as ZenmoraShell;
}

export function isInShell(): boolean {
  return shell() !== undefined;
}

// A shell method may throw instead of rejecting (a broken or half-built bridge); both count as a
// failure of the operation.
function attempt<T>(operation: () => Promise<T>): Promise<T> {
  try {
    return Promise.resolve(operation());
  } catch (error) {
    return Promise.reject(error);
  }
}

function warnFailed(command: string, error: unknown): void {
  console.warn(`${command} failed`, error);
}

// Fire and forget: the caller goes on at once; a failure only reaches the log.
export function send(command: string, args?: CommandArgs): void {
  const bridge = shell();
  if (!bridge) return;
  attempt(() => bridge.invoke(command, args ?? {})).catch((error: unknown) => warnFailed(command, error));
}

// The command's answer, or null outside the shell and on failure (which is logged like send's).
export async function call<T = unknown>(command: string, args?: CommandArgs): Promise<T | null> {
  const bridge = shell();
  if (!bridge) return null;
  try {
    return (await attempt(() => bridge.invoke(command, args ?? {}))) as T;
  } catch (error) {
    warnFailed(command, error);
    return null;
  }
}

// The command's answer, or a rejection with its error; for callers that tell failures apart from
// answers and log them themselves (the update prompt). Outside the shell it rejects.
export function request<T = unknown>(command: string, args?: CommandArgs): Promise<T> {
  const bridge = shell();
  if (!bridge) return Promise.reject('outside the shell');
  return attempt(() => bridge.invoke(command, args ?? {})) as Promise<T>;
}

// Sends an app event to every window, this one included. Failures are dropped on purpose: an
// event nobody could hear has no one to tell.
export function broadcast(event: string, payload: unknown): void {
  const bridge = shell();
  if (!bridge) return;
  attempt(() => bridge.emit(event, payload)).catch(() => undefined);
}

// Registration with the shell completes later; the returned function may be called before that,
// and the handler is silenced at once and the registration removed the moment it exists.
export function listen(event: string, handler: (payload: unknown) => void): Unsubscribe {
  const bridge = shell();
  if (!bridge) return () => undefined;

  let stopped = false;
  let unlisten: Unsubscribe | undefined;
  const release = (fn: Unsubscribe) => {
    try {
      fn();
    } catch {
      // The registration dies with the page anyway.
    }
  };

  attempt(() =>
    bridge.listen(event, (payload) => {
      if (!stopped) handler(payload);
    }),
  ).then(
    (fn) => {
      if (typeof fn !== 'function') return;
      if (stopped) release(fn);
      else unlisten = fn;
    },
    () => undefined,
  );

  return () => {
    if (stopped) return;
    stopped = true;
    if (unlisten) release(unlisten);
    unlisten = undefined;
  };
}

// "main" outside the shell and whenever the shell gives no usable label.
export function windowLabel(): WindowLabel {
  const label = shell()?.label;
  return typeof label === 'string' && label !== '' ? label : 'main';
}

// The secure address under which the publisher serves the calendar feed, without a trailing "/";
// null in a plain browser and in a build that names no publisher.
export function feedBase(): string | null {
  const base = shell()?.feedBase;
  if (typeof base !== 'string' || !base.startsWith('https://') || base.length <= 'https://'.length) return null;
  return base.replace(/\/+$/, '');
}
