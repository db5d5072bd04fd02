// The end-to-end test page: exercises the bridge and reports every result as a console line
// "E2E <label> <what>", which the shell writes to its standard output under ZENMORA_PAGE_CONSOLE=1.
const shell = window.zenmoraShell;
const label = shell ? shell.label : 'none';
const log = (text) => console.log(`E2E ${label} ${text}`);
document.body.classList.add(label);
document.getElementById('label').textContent = label;

async function outcome(command, args) {
  try {
    return `ok ${JSON.stringify(await shell.invoke(command, args))}`;
  } catch (error) {
    return `error ${typeof error} ${error}`;
  }
}

async function report(name, command, args) {
  log(`${name}: ${await outcome(command, args)}`);
}

// Messages a hostile page could post straight to the shell's address, past the bridge.
async function postRaw(name, body, method = 'POST') {
  try {
    const response = await fetch('zenmora://app/bridge', { method, body });
    const reply = JSON.parse(await response.text());
    log(`${name}: ${reply.ok ? 'ok' : 'error'} ${reply.ok ? JSON.stringify(reply.value) : reply.error}`);
  } catch (error) {
    log(`${name}: failed ${error}`);
  }
}

async function sendHostileMessages() {
  const nested = (depth) => '['.repeat(depth) + ']'.repeat(depth);
  await postRaw('hostile deep args', '{"command":"nope","args":' + nested(300000) + '}');
  await postRaw('hostile deep emit', '{"command":"event|emit","args":{"event":"e2e-deep","payload":' + nested(100000) + '}}');
  await postRaw('hostile nested emit', '{"command":"event|emit","args":{"event":"e2e-deep","payload":' + nested(40) + '}}');
  await report('hostile title with NUL', 'set_tray_title', { title: '15\u0000 · Chotrul' });
  await report('hostile long title', 'set_tray_title', { title: 'x'.repeat(1 << 20) });
  await report('too long a title', 'set_tray_title', { title: '15 · ' + 'x'.repeat(200) });
  await postRaw('hostile text after the message', '{"command":"autostart_enabled"}\u0000{"command":"quit_app"}');
  await postRaw('hostile bytes', new Uint8Array([0x7b, 0xff, 0xfe, 0x00, 0x7d]));
  await postRaw('hostile empty', '');
  await postRaw('hostile get', undefined, 'GET');
  await report('alive after hostile messages', 'autostart_enabled');
}

async function checkPageFacilities() {
  log(`inline-script-blocked ${window.inlineScriptRan !== true}`);
  try {
    const bytes = await (await fetch('add.wasm')).arrayBuffer();
    const { instance } = await WebAssembly.instantiate(bytes);
    log(`wasm add ${instance.exports.add(2, 3)}`);
  } catch (error) {
    log(`wasm error ${error}`);
  }
}

const calendarText =
  'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Zenmora//e2e//EN\r\nBEGIN:VEVENT\r\nUID:20250309-guru-rinpoche@zenmora\r\n' +
  'DTSTART;VALUE=DATE:20250309\r\nSUMMARY:Guru Rinpoche Day\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n';

async function runMain() {
  let shown = false;
  let closes = 0;
  document.addEventListener('visibilitychange', () => {
    log(`visibility ${document.visibilityState}`);
    if (document.visibilityState === 'visible') {
      shown = true;
      requestAnimationFrame(() => log('drawn while visible'));
    } else if (shown) {
      // The window was closed: the process keeps running this page; the second close ends it.
      closes += 1;
      const close = closes;
      setTimeout(async () => {
        log(`still running after close ${close}`);
        if (close === 2) await report('quit_app', 'quit_app');
      }, 500);
    }
  });

  let titled = false;
  await shell.listen('open-day', async (payload) => {
    log(`open-day ${JSON.stringify(payload)}`);
    shell.emit('e2e-ack', payload);
    // The title changes only now, so the status item is first seen with its initial title.
    if (titled) return;
    titled = true;
    await report('lone surrogate title', 'set_tray_title', { title: '15 \ud800' });
    await report('set_tray_title', 'set_tray_title', { title: '15 · Chotrul' });
  });
  await shell.listen('e2e-deep', () => log('deep payload delivered'));
  // Messages sent one after another without waiting reach the shell in that order.
  const order = [];
  await shell.listen('e2e-order', (payload) => {
    order.push(payload);
    if (order.length === 100) log(`order ${order.every((value, index) => value === index) ? 'kept' : order.join(',')}`);
  });
  for (let index = 0; index < 100; index += 1) shell.emit('e2e-order', index);
  localStorage.setItem('zm.e2e', 'written by main');

  await report('unknown', 'no_such_command');
  await report('open_url number', 'open_url', { url: 5 });
  await report('open_url http', 'open_url', { url: 'http://example.org/' });
  await report('open_url https', 'open_url', { url: 'https://example.org/calendar.ics?kind=all' });
  await report('open_url webcal', 'open_url', { url: 'webcal://example.org/calendar.ics' });
  await report('set_autostart text', 'set_autostart', { enabled: 'yes' });
  await report('window move', 'window|set_position', { x: 0, y: 0 });
  await report('process exit', 'process|exit', { code: 3 });
  await report('autostart before', 'autostart_enabled');
  await report('open_login_items', 'open_login_items');
  await report('set_autostart true', 'set_autostart', { enabled: true });
  await report('autostart after', 'autostart_enabled');
  await report('save_calendar_file', 'save_calendar_file', { kind: 'tsog', text: calendarText });
  await report('save_calendar_file page', 'save_calendar_file', { kind: 'all', text: '<html></html>\r\n' });
  // Larger than the page's own feed of three years in Ukrainian (some 115 kB).
  const event = 'BEGIN:VEVENT\r\nSUMMARY:Повня — Будда Амітабга · Тибетська дата: ༡༥ 15\r\nEND:VEVENT\r\n';
  const large = `BEGIN:VCALENDAR\r\n${event.repeat(1500)}END:VCALENDAR\r\n`;
  await report('save_calendar_file large', 'save_calendar_file', { kind: 'festivals', text: large });
  log(`notification permission ${Notification.permission}`);
  log(`notification request ${await Notification.requestPermission()}`);
  new Notification('Tomorrow', { body: 'Guru Rinpoche day' });
  new Notification('Tsok & <b>Dakini</b>', { body: '<a href="https://x"><img src="file:///etc/passwd"></a>' });
  await checkPageFacilities();

  // Animation frames do not run in a hidden window, so the page reports ready from a task.
  setTimeout(async () => {
    await report('frontend_ready', 'frontend_ready');
    await sendHostileMessages();
  }, 0);
}

async function runPanel() {
  let acknowledged = false;
  await shell.listen('open-day', (payload) => log(`open-day ${JSON.stringify(payload)}`));
  await shell.listen('e2e-ack', () => {
    if (!acknowledged) log('acknowledged');
    acknowledged = true;
  });
  // The main page may not listen yet: send until it answers.
  while (!acknowledged) {
    await shell.emit('open-day', '2025-02-28');
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  const stored = localStorage.getItem('zm.e2e');
  log(`storage ${stored}`);
  await report('save_calendar_file', 'save_calendar_file', { kind: 'all', text: calendarText });
  await checkPageFacilities();
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') shell.invoke('hide_panel');
    if (event.key === 'o') report('open_main_window', 'open_main_window');
  });
}

log(`start visibility ${document.visibilityState}`);
log(`titlebar ${document.documentElement.dataset.titlebar || 'drawn by the page'}`);
if (!shell) log('no bridge');
else if (label === 'panel') runPanel();
else runMain();
