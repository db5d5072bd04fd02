// Added to the real page for the end-to-end test only: reports what the page shows as console
// lines "E2E <label> <what> <value>", which the shell writes to its output under
// ZENMORA_PAGE_CONSOLE=1. It only looks; everything the test does goes through the desktop.
//   main:  "view <name>" (the pressed view tab), "drawer <iso|none>" (the open day), "update <text>"
//          (the update banner's headline, or "none"), "update-button <x> <y>|hidden|none" (the
//          banner's primary button: its centre in window pixels when wholly in sight)
//   panel: "row <iso> <x> <y>" (the first upcoming row wholly in sight, its centre in window pixels)
const label = window.zenmoraShell ? window.zenmoraShell.label : 'none';
const said = new Map();
const report = (what, value) => {
  if (said.get(what) === value) return;
  said.set(what, value);
  console.log(`E2E ${label} ${what} ${value}`);
};

function firstRowInSight() {
  const list = document.querySelector('.panel > .list');
  if (!list) return null;
  const sight = list.getBoundingClientRect();
  for (const row of document.querySelectorAll('.panel .card .row')) {
    const box = row.getBoundingClientRect();
    if (box.top >= sight.top && box.bottom <= sight.bottom) return [row.dataset.iso, box];
  }
  return null;
}

function primaryButton() {
  const button = document.querySelector('.update-banner button.primary');
  if (!button) return 'none';
  const box = button.getBoundingClientRect();
  if (box.height === 0 || box.top < 0 || box.bottom > window.innerHeight) return 'hidden';
  return `${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`;
}

function look() {
  if (label === 'panel') {
    const found = firstRowInSight();
    if (found) {
      const [iso, box] = found;
      report('row', `${iso} ${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`);
    }
    return;
  }
  const update = document.querySelector('.update-banner > .head');
  report('update', update ? update.textContent : 'none');
  report('update-button', primaryButton());
  const view = document.querySelector('.tabs button[aria-pressed="true"]');
  if (view) report('view', view.dataset.view);
  const drawer = document.querySelector('.drawer');
  if (view || drawer) report('drawer', drawer ? drawer.dataset.iso : 'none');
}

new MutationObserver(look).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
// Places change without a change of the document when a region scrolls.
document.addEventListener('scroll', look, { capture: true, passive: true });
look();
