// The start of the page in either window: the core, the system's zone, the window label, the view.
// The core's compilation starts first, in ./boot, imported before anything else. This script is
// kept small: the rest of the page's code (the core's glue and the window's own view) is fetched
// from here, while the core compiles.
import './boot';
import type { Core } from '../core/core';
import { windowLabel } from './bridge';
import { openStorage } from './storage';
import './style.css';

interface Page {
  drawPage(core: Core, root: HTMLElement): void;
}

// The zone the platform's own date formatting resolves to; read once, for the life of the page.
// The zone does not depend on the language asked for; asking in the language of the core's own
// formatter of zone offsets (en-US) sets up the locale data both need once.
function systemTimeZone(): string | undefined {
  try {
    return Intl.DateTimeFormat('en-US').resolvedOptions().timeZone || undefined;
  } catch {
    return undefined;
  }
}

async function start(): Promise<void> {
  const label = windowLabel();
  // Each window fetches only what it draws: the panel none of the main window's views.
  const page: Promise<Page> = label === 'panel' ? import('./panel-page') : import('./main-page');
  // Awaited below; a failure meanwhile is not unhandled.
  page.catch(() => undefined);
  const loading = import('../core/core').then(({ loadCore }) => loadCore());
  // The imports above are issued from queued reactions; one turn lets them go out before the long
  // Intl set-up below holds the thread.
  await Promise.resolve();
  // The first use of Intl sets up the browser's locale data, which takes a while; done here, it
  // overlaps the compiling of the core's wasm (begun in ./boot) and the fetching of the scripts
  // instead of following them.
  const zone = systemTimeZone();
  openStorage();
  const core = await loading;
  if (zone) core.setTimeZone(zone);
  // The panel's window is transparent so that its rounded corners show.
  document.documentElement.dataset.window = label;
  const root = document.getElementById('root');
  if (!root) throw new Error('the page has no #root element');
  // The marks cost nothing and let a measurement tell loading from drawing.
  performance.mark('zm-core-ready');
  const { drawPage } = await page;
  drawPage(core, root);
  performance.mark('zm-drawn');
}

start().catch((error: unknown) => console.error('Zenmora could not start', error));
