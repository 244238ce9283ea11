// Start of the main page: theme, settings and appearance first, then the
// window restored (never waiting more than 1.5 s), then the interface.

import { StrictMode } from 'react';
import { stamp } from '../shell/timings';
import { createRoot } from 'react-dom/client';
import { App, isCorePage } from '../main/App';
import { askStartEarly } from '../main/startup/startPlan';
import { createWindowModel } from '../main/window/windowModel';
import { settingsStore } from '../settings/store';
import { readUiZoom } from '../settings/stored';
import { followSystemScheme } from '../theme/apply';
import { keepInstalledUiFonts } from '../theme/fonts';
import { loadThemeState } from '../theme/state';
import { applySettingsToPage, applyThemeAndSettings, followChangedSettings, installPageBasics } from './common';
import { installStartupErrorHandler, showStartupError } from './startupError';
import { installWindowStateListeners, restoreWithin } from './winState';
import { applyZoom } from '../theme/zoom';

// How long the first drawing may wait for the start folders' listings.
const FIRST_DRAWING_WAITS_MS = 200;

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function startMainPage(): Promise<void> {
  stamp('page:script');
  const settings = applyThemeAndSettings();
  // The main window's start asks the back end at once and runs its start
  // sequence before the first drawing, which waits a moment for it: the first
  // drawing then shows the tabs and both panels' rows.
  const early = isCorePage() ? null : askStartEarly(() => settingsStore.get()).catch(() => {});
  // While the back end answers.
  keepInstalledUiFonts();
  void installPageBasics(settings.zoomFixedChrome === true);
  installStartupErrorHandler();
  const model = early ? createWindowModel() : undefined;
  // A start that fails is ignored, as any start failure is: the window is drawn all the same.
  const started = early && model ? early.then(() => model.start()).catch(() => {}) : Promise.resolve();
  await Promise.all([restoreWithin(), Promise.race([started, delay(FIRST_DRAWING_WAITS_MS)])]);
  stamp('page:restored');
  const rootEl = document.getElementById('root')!;
  try {
    createRoot(rootEl, { onUncaughtError: (e) => showStartupError(e, rootEl) }).render(
      <StrictMode>
        <App model={model} />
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
