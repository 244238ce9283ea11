// Start of the main page: theme, settings and appearance first, then the
// window restored (never waiting more than 1.5 s), then the interface.

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from '../app/App';
import { settingsStore } from '../settings/store';
import { readUiZoom } from '../settings/stored';
import { followSystemScheme } from '../theme/apply';
import { loadThemeState } from '../theme/state';
import { applySettingsToPage, applyThemeAndSettings, followChangedSettings, installPageBasics } from './common';
import { installStartupErrorHandler, showStartupError } from './startupError';
import { installWindowStateListeners, restoreWithin } from './winState';
import { applyZoom } from './zoom';

export async function startMainPage(): Promise<void> {
  const settings = applyThemeAndSettings();
  void installPageBasics(settings.zoomFixedChrome === true);
  installStartupErrorHandler();
  await restoreWithin();
  const rootEl = document.getElementById('root')!;
  try {
    createRoot(rootEl, { onUncaughtError: (e) => showStartupError(e, rootEl) }).render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
  } catch (e) {
    showStartupError(e, rootEl);
    return;
  }
  followSystemScheme(loadThemeState);
  settingsStore.subscribe((next, changed) => {
    applySettingsToPage(next);
    followChangedSettings(next, changed);
    if (changed.includes('zoomFixedChrome')) void applyZoom(readUiZoom(), next.zoomFixedChrome === true);
  });
  installWindowStateListeners().catch(() => {});
}
