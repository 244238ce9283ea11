// The user's theme choices under `vq-theme`.

import { getJson, isPlainObject, setJson } from '../settings/storage';

export type ThemeMode = 'light' | 'dark' | 'system';
export type WinEffect = 'none' | 'acrylic' | 'mica' | 'blur';

export interface UserTheme { id: string; name: string; css: string }
export interface FileColorRule { color: string; exts: string }
export interface BgEffectOpts { speed: number; density: number; size: number; opacity: number; color: string }

export interface ThemeState {
  mode: ThemeMode;
  accent: string;
  vars: Record<string, string>;
  themes: UserTheme[];
  activeTheme: string | null;
  fileColors: FileColorRule[];
  snippet: string;
  bgImage: string;
  bgFit: 'cover' | 'contain' | 'center' | 'tile';
  bgDim: number;
  bgEffect: 'none' | 'snow' | 'leaves' | 'waves';
  bgEffectOpts: BgEffectOpts;
  winEffect: WinEffect;
  winOpacity: number;
}

export const THEME_KEY = 'vq-theme';

export function defaultThemeState(): ThemeState {
  return {
    mode: 'light', accent: '', vars: {}, themes: [], activeTheme: null, fileColors: [], snippet: '',
    bgImage: '', bgFit: 'cover', bgDim: 0.55, bgEffect: 'none',
    bgEffectOpts: { speed: 1, density: 1, size: 1, opacity: 1, color: '' },
    winEffect: 'none', winOpacity: 0.72,
  };
}

export function loadThemeState(): ThemeState {
  const stored = getJson(THEME_KEY);
  const base = defaultThemeState();
  return isPlainObject(stored) ? { ...base, ...(stored as Partial<ThemeState>) } : base;
}

export function saveThemeState(s: ThemeState): void {
  setJson(THEME_KEY, s);
}

export function systemPrefersLight(): boolean {
  try {
    return globalThis.matchMedia?.('(prefers-color-scheme: light)').matches ?? false;
  } catch {
    return false;
  }
}

export function resolvedMode(s: Pick<ThemeState, 'mode'>, prefersLight = systemPrefersLight()): 'light' | 'dark' {
  if (s.mode === 'system') return prefersLight ? 'light' : 'dark';
  return s.mode === 'dark' ? 'dark' : 'light';
}
