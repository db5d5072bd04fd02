// The start of the page in either window: the core, the system's zone, the window label, the view.
// The core's compilation starts first, in ./boot, imported before anything else.
import './boot';
import { render } from 'preact';
import { loadCore } from '../core/core';
import { App } from './App';
import { windowLabel } from './bridge';
import { openStorage } from './storage';
import './style.css';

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
  const loading = loadCore();
  // The first use of Intl sets up the browser's locale data, which takes a while; done here, it
  // overlaps the compiling of the core's wasm (begun in ./boot) instead of following it.
  const zone = systemTimeZone();
  openStorage();
  const core = await loading;
  if (zone) core.setTimeZone(zone);
  const label = windowLabel();
  // The panel's window is transparent so that its rounded corners show.
  document.documentElement.dataset.window = label;
  const root = document.getElementById('root');
  if (!root) throw new Error('the page has no #root element');
  // The marks cost nothing and let a measurement tell loading from drawing.
  performance.mark('zm-core-ready');
  render(<App core={core} label={label} />, root);
  performance.mark('zm-drawn');
}

start().catch((error: unknown) => console.error('Zenmora could not start', error));
