// Edits of the stored theme state that the appearance pages make.
import { convertForeignTheme, type ForeignKind } from './convert';
import { themeNameOf } from './exportText';
import { defaultThemeState, type ThemeState, type UserTheme } from './state';

const themesOf = (s: ThemeState): UserTheme[] => (Array.isArray(s.themes) ? s.themes : []);

/** Makes a theme active, adding it first unless a theme of that id is there. */
export function withTheme(s: ThemeState, theme: UserTheme): ThemeState {
  const themes = themesOf(s);
  if (themes.some((x) => x.id === theme.id)) return { ...s, activeTheme: theme.id };
  return { ...s, themes: [...themes, theme], activeTheme: theme.id };
}

/** Removes a theme; when it was active, no theme is. */
export function withoutTheme(s: ThemeState, id: string): ThemeState {
  return { ...s, themes: themesOf(s).filter((x) => x.id !== id), activeTheme: s.activeTheme === id ? null : s.activeTheme };
}

/** Everything adjusted back to its default; the themes list stays. */
export function resetAdjustments(s: ThemeState): ThemeState {
  const d = defaultThemeState();
  return {
    ...s,
    mode: d.mode, accent: '', vars: {}, fileColors: [], snippet: '', bgImage: '', activeTheme: null,
    bgFit: d.bgFit, bgDim: d.bgDim, bgEffect: d.bgEffect, bgEffectOpts: { ...d.bgEffectOpts },
    winEffect: d.winEffect, winOpacity: d.winOpacity,
  };
}

export const randomThemeId = (rand: () => number = Math.random) =>
  Array.from({ length: 8 }, () => Math.floor(rand() * 36).toString(36)).join('');

export interface ImportedTheme {
  state: ThemeState;
  name: string;
  converted: ForeignKind | null;
}

/** A theme file's text added and made active; foreign themes converted. Throws on a blank file. */
export function importThemeText(s: ThemeState, text: string, fileName: string, id = randomThemeId()): ImportedTheme {
  if (text.trim() === '') throw new Error('empty');
  const name = themeNameOf(text, fileName.replace(/\.css$/i, ''));
  const conv = convertForeignTheme(text, name);
  let state = withTheme(s, { id, name, css: conv ? conv.css : text });
  if (conv && !conv.dual) state = { ...state, mode: conv.mode };
  return { state, name, converted: conv ? conv.kind : null };
}
