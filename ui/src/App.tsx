import type { ComponentChildren } from 'preact';
import type { Core } from '../core/core';
import { CoreProvider } from './core-context';
import { LocaleProvider } from './locale';
import { UpdaterProvider } from './updater';

// What every view of either window stands in: the core, the window's language, the update holder.
export function App({ core, children }: { core: Core; children: ComponentChildren }) {
  return (
    <CoreProvider core={core}>
      <LocaleProvider>
        <UpdaterProvider>{children}</UpdaterProvider>
      </LocaleProvider>
    </CoreProvider>
  );
}
