// Applies the theme state to the current page, in a fixed order of style
// elements so the user's snippet wins over everything of equal specificity.

import { win } from '../api/desktop';
import { fileUrl, windowLabel } from '../shell';
import { fileColorCss } from './fileColors';
import { PRESETS } from './presets';
import { loadThemeState, resolvedMode, saveThemeState, systemPrefersLight, type ThemeMode, type ThemeState, type WinEffect } from './state';

export const THEME_APPLIED_EVENT = 'vq-theme-applied';

const clamp01 = (n: number) => Math.min(1, Math.max(0, Number.isFinite(n) ? n : 0));
const percent = (n: number) => Math.round(clamp01(n) * 100);
const mixOfBg = (share: number) => `color-mix(in srgb, var(--bg) ${percent(share)}%, transparent)`;

/** Writes one managed style element and moves it to the end of the head. */
function putStyle(id: string, css: string, doc: Document): void {
  let el = doc.getElementById(id) as HTMLStyleElement | null;
  if (!el) {
    el = doc.createElement('style');
    el.id = id;
  }
  el.textContent = css;
  doc.head.appendChild(el);
}

export function activeThemeCss(s: Pick<ThemeState, 'activeTheme' | 'themes'>): string {
  if (!s.activeTheme) return '';
  const all = [...PRESETS, ...(Array.isArray(s.themes) ? s.themes : [])];
  return all.find((t) => t.id === s.activeTheme)?.css ?? '';
}

/**
 * The backdrop: plain rules, no "!important", so the background picture (its
 * style element comes next) and the user's snippet (last) still win over it.
 */
export function backdropCss(effect: WinEffect, opacity: number): string {
  if (effect === 'none') return '';
  return [
    'html, body { background: transparent; }',
    `.app { background-image: none; background-color: ${mixOfBg(opacity)}; }`,
    ':root, :root[data-theme] { --panel: transparent; --panel-head: transparent; }',
  ].join('\n');
}

export function backgroundImageCss(s: Pick<ThemeState, 'bgImage' | 'bgFit' | 'bgDim'>, urlOf = fileUrl): string {
  if (!s.bgImage.trim()) return '';
  const url = urlOf(s.bgImage).replace(/"/g, '%22');
  const size = s.bgFit === 'contain' ? 'contain' : s.bgFit === 'cover' ? 'cover' : 'auto';
  const scrim = mixOfBg(s.bgDim);
  return [
    `.app { background-image: linear-gradient(${scrim}, ${scrim}), url("${url}"); background-size: ${size};`
      + ` background-position: center; background-repeat: ${s.bgFit === 'tile' ? 'repeat' : 'no-repeat'}; }`,
    ':root, :root[data-theme] { --panel: transparent; --panel-head: transparent; }',
  ].join('\n');
}

let inlineNames: string[] = [];
let lastEffect: WinEffect | null = null;

function applyInlineVars(s: ThemeState, root: HTMLElement): void {
  for (const name of inlineNames) root.style.removeProperty(name);
  inlineNames = [];
  const set = (name: string, value: string) => {
    root.style.setProperty(name, value);
    inlineNames.push(name);
  };
  if (s.accent && s.accent.trim()) set('--accent', s.accent.trim());
  for (const [k, v] of Object.entries(s.vars ?? {})) {
    if (typeof v === 'string' && v.trim()) set(`--${k}`, v.trim());
  }
}

/** Native backdrop: only the main window sets it, and only when it changes. */
async function applyWindowEffect(effect: WinEffect, doc: Document): Promise<void> {
  if (windowLabel() !== 'main' || effect === lastEffect) return;
  lastEffect = effect;
  try {
    await win.setEffects(effect === 'none' ? [] : [effect]);
  } catch {
    lastEffect = null;
    putStyle('vq-win-effect', '', doc);
  }
}

export function applyTheme(s: ThemeState, doc: Document = document, prefersLight = systemPrefersLight()): Promise<void> {
  const root = doc.documentElement;
  const mode = resolvedMode(s, prefersLight);
  root.setAttribute('data-theme', mode);
  root.style.colorScheme = mode;
  putStyle('vq-theme-css', activeThemeCss(s), doc);
  applyInlineVars(s, root);
  putStyle('vq-win-effect', backdropCss(s.winEffect, s.winOpacity), doc);
  const effectDone = applyWindowEffect(s.winEffect, doc);
  putStyle('vq-bg-image', backgroundImageCss(s), doc);
  putStyle('vq-file-colors', fileColorCss(Array.isArray(s.fileColors) ? s.fileColors : []), doc);
  putStyle('vq-snippet-css', typeof s.snippet === 'string' ? s.snippet : '', doc);
  doc.defaultView?.dispatchEvent(new Event(THEME_APPLIED_EVENT));
  return effectDone;
}

/** The user chooses a theme mode: stored, then applied to this page. */
export function chooseThemeMode(mode: ThemeMode): Promise<void> {
  const next = { ...loadThemeState(), mode };
  saveThemeState(next);
  return applyTheme(next);
}

/** Forgets the remembered native effect (tests). */
export function resetAppliedEffect(): void {
  lastEffect = null;
}

/** While the stored mode is "system", every change of the system preference applies the theme again. */
export function followSystemScheme(load: () => ThemeState): () => void {
  const mq = globalThis.matchMedia?.('(prefers-color-scheme: light)');
  if (!mq) return () => {};
  const onChange = () => {
    const s = load();
    if (s.mode === 'system') void applyTheme(s);
  };
  mq.addEventListener('change', onChange);
  return () => mq.removeEventListener('change', onChange);
}
