// Draws a piece of the page inside the providers it needs, with a fake core.
import { render, type ComponentChildren } from 'preact';
import { act } from 'preact/test-utils';
import type { Core } from '../core/core';
import { CoreProvider } from '../src/core-context';
import { LocaleProvider } from '../src/locale';
import { UpdaterProvider } from '../src/updater';

export function mount(core: Core, children: ComponentChildren): { host: HTMLElement; unmount(): void } {
  const host = document.createElement('div');
  document.body.append(host);
  act(() => {
    render(
      <CoreProvider core={core}>
        <LocaleProvider>
          <UpdaterProvider>{children}</UpdaterProvider>
        </LocaleProvider>
      </CoreProvider>,
      host,
    );
  });
  return {
    host,
    unmount() {
      act(() => render(null, host));
      host.remove();
    },
  };
}

// Lets the bridge's promises and Preact's effects run.
export async function flush(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}
