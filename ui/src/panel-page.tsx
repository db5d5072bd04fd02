// The panel's page: only the panel's view, so that its window fetches and parses no code of the
// main window's views.
import { render } from 'preact';
import type { Core } from '../core/core';
import { App } from './App';
import { PanelView } from './views/PanelView';

export function drawPage(core: Core, root: HTMLElement): void {
  render(
    <App core={core}>
      <PanelView />
    </App>,
    root,
  );
}
