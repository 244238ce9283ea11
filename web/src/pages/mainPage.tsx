// Start of the main page: theme, settings and appearance first, then the
// window restored (never waiting more than 1.5 s), then the interface.

import { StrictMode } from 'react';
import { stamp } from '../shell/timings';
import { createRoot } from 'react-dom/client';
import { App, isCorePage } from '../app/App';
import { askStartEarly } from '../main/startup/startPlan';
import { settingsStore } from '../settings/store';
import { readUiZoom } from '../settings/stored';
import { followSystemScheme } from '../theme/apply';
import { loadThemeState } from '../theme/state';
import { applySettingsToPage, applyThemeAndSettings, followChangedSettings, installPageBasics } from './common';
import { installStartupErrorHandler, showStartupError } from './startupError';
import { installWindowStateListeners, restoreWithin } from './winState';
import { applyZoom } from './zoom';

// How long the first drawing may wait for the listings of the start folders.
const FIRST_DRAWING_WAITS_MS = 200;

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function startMainPage(): Promise<void> {
  stamp('page:script');
  const settings = applyThemeAndSettings();
  // The main window's start asks the back end at once: its first drawing
  // waits a moment for the start folders' listings, and shows their rows.
  const early = isCorePage() ? Promise.resolve() : askStartEarly(() => settingsStore.get()).catch(() => {});
  void installPageBasics(settings.zoomFixedChrome === true);
  installStartupErrorHandler();
  await Promise.all([restoreWithin(), Promise.race([early, delay(FIRST_DRAWING_WAITS_MS)])]);
  stamp('page:restored');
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
