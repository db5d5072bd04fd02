// Stands in for the page until ui/dist is built: the main window appears as soon as this has run.
// (Animation frames do not run while the window is hidden, so a task reports ready.)
const shell = window.zenmoraShell;
if (shell && shell.label === 'main') {
    setTimeout(() => shell.invoke('frontend_ready').catch(() => {}), 0);
}
