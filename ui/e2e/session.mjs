// One page of the built app at a fixed instant in a zone, in Debian's Chromium, with or without
// the fake shell; `problems` collects console warnings and errors, page errors and requests that
// leave the page's own files.
import { fakeShell } from './browser.mjs';

export async function openPage(
  browser,
  server,
  { at, zone = 'Europe/Kyiv', label, languages = 'en-US', colorScheme = 'light', viewport = { width: 940, height: 780 }, storage = {}, init },
) {
  const context = await browser.newContext({ timezoneId: zone, locale: languages, colorScheme, viewport, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'warning' || message.type() === 'error') problems.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    if (!request.url().startsWith(server.url)) problems.push(`request: ${request.url()}`);
  });
  if (label) await page.addInitScript(fakeShell, { label });
  // Stored preferences as a user's earlier runs left them; set once, before the page's first script.
  await page.addInitScript((values) => {
    if (sessionStorage.getItem('zm-test-stored')) return;
    sessionStorage.setItem('zm-test-stored', 'yes');
    for (const [key, value] of Object.entries(values)) localStorage.setItem(key, value);
  }, storage);
  if (init) await page.addInitScript(init);
  await page.clock.setFixedTime(new Date(at));
  await page.goto(server.url);
  return { page, context, problems };
}

// Waits for the first drawing; when it never comes, says what the page reported instead.
export async function drawn(page, selector, problems) {
  try {
    await page.locator(selector).first().waitFor({ timeout: 15_000 });
  } catch {
    throw new Error(`${selector} was never drawn; the page reported: ${problems.join(' | ') || 'nothing'}`);
  }
}
