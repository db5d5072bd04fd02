import type { Core } from '../core/core';
import type { WindowLabel } from './bridge';
import { CoreProvider } from './core-context';
import { LocaleProvider } from './locale';
import { UpdaterProvider } from './updater';
import { MainView } from './views/MainView';
import { PanelView } from './views/PanelView';

export function App({ core, label }: { core: Core; label: WindowLabel }) {
  return (
    <CoreProvider core={core}>
      <LocaleProvider>
        <UpdaterProvider>{label === 'panel' ? <PanelView /> : <MainView />}</UpdaterProvider>
      </LocaleProvider>
    </CoreProvider>
  );
}
