// The page of zenmora-e2e-seed: stores the preferences an earlier session of the app would have
// left (English, evening reminders on for every practice day from 20:00), then ends the program.
// The app run afterwards in the same home reads them from its page storage, as after a restart.
const shell = window.zenmoraShell;
if (shell && shell.label === 'main') {
  localStorage.setItem('zm.locale', 'en');
  localStorage.setItem('zm.notify', JSON.stringify({ enabled: true, filter: 'all', time: '20:00' }));
  console.log('E2E seed stored');
  // The web process hands storage to the disk a moment after a write.
  setTimeout(() => shell.invoke('quit_app'), 2000);
}
