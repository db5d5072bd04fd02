// The shared page storage of both windows. It can be missing or refuse access (a private mode, a
// full disk); a failed read counts as an absent value and a failed write is dropped.

export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Nothing to tell the user: the value holds for this page until it reloads.
  }
}
