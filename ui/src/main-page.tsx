// The main window's page: the board and its views, reminders and settings.
import { render } from 'preact';
import type { Core } from '../core/core';
import { App } from './App';
import { MainView } from './views/MainView';

export function drawPage(core: Core, root: HTMLElement): void {
  render(
    <App core={core}>
      <MainView />
    </App>,
    root,
  );
}
