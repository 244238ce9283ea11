// Whether the page is drawn light: the theme attribute the page shows, else the stored choice.
import { loadThemeState, resolvedMode } from './state';

export function lightShown(): boolean {
  const shown = document.documentElement.getAttribute('data-theme');
  return shown ? shown === 'light' : resolvedMode(loadThemeState()) === 'light';
}
