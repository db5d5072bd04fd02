// A stand-in for window.zenmoraShell that records what the page asks of it.
import type { ZenmoraShell } from '../src/bridge';

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export type Call =
  | { kind: 'invoke'; command: string; args: unknown }
  | { kind: 'emit'; event: string; payload: unknown }
  | { kind: 'listen'; event: string }
  | { kind: 'unlisten'; event: string };

export interface FakeShell extends ZenmoraShell {
  calls: Call[];
  answer: (command: string, args: unknown) => Promise<unknown>;
  // Registrations wait for this when set; otherwise they complete at once.
  registration?: Promise<void>;
  deliver(event: string, payload: unknown): void;
  commands(): string[];
}

export function installFakeShell(label = 'panel'): FakeShell {
  const handlers = new Map<string, Set<(payload: unknown) => void>>();
  const shell: FakeShell = {
    label,
    calls: [],
    answer: async () => null,
    invoke(command, args) {
      shell.calls.push({ kind: 'invoke', command, args });
      return shell.answer(command, args);
    },
    async emit(event, payload) {
      shell.calls.push({ kind: 'emit', event, payload });
      shell.deliver(event, payload);
    },
    async listen(event, handler) {
      shell.calls.push({ kind: 'listen', event });
      if (shell.registration) await shell.registration;
      const set = handlers.get(event) ?? new Set();
      handlers.set(event, set);
      const own = (payload: unknown) => handler(payload);
      set.add(own);
      return () => {
        shell.calls.push({ kind: 'unlisten', event });
        set.delete(own);
      };
    },
    deliver(event, payload) {
      for (const handler of [...(handlers.get(event) ?? [])]) handler(JSON.parse(JSON.stringify(payload ?? null)));
    },
    commands() {
      return shell.calls.flatMap((call) => (call.kind === 'invoke' ? [call.command] : []));
    },
  };
  window.zenmoraShell = shell;
  return shell;
}

export function removeShell(): void {
  delete window.zenmoraShell;
}
