// Start steps shared by the main page and the stand-alone viewer windows.

import { installLinkHandler } from '../api/links';
import { registerCanvas } from '../canvas/register';
import { iconCache } from '../caches/icons';
import { thumbCache } from '../caches/thumbs';
import type { Settings } from '../settings/settings';
import { settingsStore } from '../settings/store';
import { applyTheme } from '../theme/apply';
import { applyAppearance } from '../theme/appearance';
import { loadThemeState } from '../theme/state';
import { drawingAssetPath } from '../viewers/drawingAssets';
import { setOverrides } from '../viewers/overrides';
import { onRememberWindowStateChanged } from './winState';
import { applyStoredZoom } from '../theme/zoom';

declare global {
  interface Window {
    EXCALIDRAW_ASSET_PATH?: string;
  }
}

/** Theme first, so nothing is drawn in the wrong colours. */
export function applyThemeAndSettings(): Settings {
  window.EXCALIDRAW_ASSET_PATH = drawingAssetPath();
  void applyTheme(loadThemeState());
  const settings = settingsStore.get();
  applySettingsToPage(settings);
  return settings;
}

/** Everything of the page that follows the settings directly. */
export function applySettingsToPage(settings: Settings): void {
  applyAppearance(settings);
  iconCache.setAppIcons(settings.appIcons !== false);
  iconCache.setOverlayIcons(settings.shellOverlays === true);
  thumbCache.setDiskThumbs(settings.thumbDiskCache !== false);
  setOverrides(settings.previewOverrides);
}

/** Link handler, the registries' late entries and zoom; `fixedChrome` only in the main window. */
export function installPageBasics(fixedChrome: boolean): Promise<void> {
  installLinkHandler();
  registerCanvas();
  return applyStoredZoom(fixedChrome).catch(() => {});
}

/** A new language shows after this pause (the change is stored first). */
export const LANG_RELOAD_MS = 120;

/**
 * What a changed setting does to the page beyond its look: a new language
 * reloads it, and turning `rememberWindowState` on saves the window's place
 * at once while turning it off removes it.
 */
export function followChangedSettings(
  next: Settings,
  changed: readonly (keyof Settings)[],
  deps = { reload: () => window.location.reload(), rememberWindowState: onRememberWindowStateChanged },
): void {
  if (changed.includes('lang')) setTimeout(deps.reload, LANG_RELOAD_MS);
  if (changed.includes('rememberWindowState')) void deps.rememberWindowState(next.rememberWindowState === true);
}
