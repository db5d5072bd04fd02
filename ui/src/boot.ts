// The page's first work, before any other module of it runs: the core's WebAssembly is fetched
// and compiled while the rest of the page's script is still being set up.
import { compileCore } from '../core/compile';

// A failure shows where the core is awaited (loadCore), not here.
void compileCore().catch(() => undefined);
