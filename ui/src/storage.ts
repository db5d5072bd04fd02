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

// The first use of the page storage waits while the browser loads it from disk, once per page.
// Called while the core's wasm compiles, that wait overlaps it instead of holding up the view's
// first drawing, whose first read would otherwise pay it.
export function openStorage(): void {
  try {
    void window.localStorage.length;
  } catch {
    // Read again, and refused again, where a value is needed.
  }
}
