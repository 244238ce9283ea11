// A full block of the base variables made from four main colours, used by the
// presets and the theme files the front end carries.

import { mixHex } from './color';

export interface MainColors { bg: string; surface: string; text: string; accent: string }
export interface PaletteOptions {
  /** Three-stop background gradient and two-shade accent gradient. */
  gradients?: boolean;
  extra?: Record<string, string>;
}

export function paletteVars(mode: 'light' | 'dark', c: MainColors, o: PaletteOptions = {}): Record<string, string> {
  const dark = mode === 'dark';
  const toward = dark ? '#ffffff' : '#000000';
  const vars: Record<string, string> = {
    bg: c.bg,
    'bg-grad': o.gradients
      ? `linear-gradient(160deg, ${c.bg} 0%, ${mixHex(c.bg, c.accent, 0.92)} 55%, ${mixHex(c.bg, toward, 0.94)} 100%)`
      : c.bg,
    panel: c.bg,
    'panel-head': c.bg,
    surface: c.surface,
    'surface-2': mixHex(c.surface, toward, 0.96),
    'toast-bg': c.surface,
    overlay: dark ? 'rgba(0, 0, 0, .5)' : 'rgba(20, 20, 30, .22)',
    border: mixHex(c.text, c.bg, 0.16),
    'border-soft': mixHex(c.text, c.bg, 0.1),
    'border-strong': mixHex(c.text, c.bg, 0.26),
    text: c.text,
    dim: mixHex(c.text, c.bg, 0.62),
    faint: mixHex(c.text, c.bg, 0.4),
    'on-accent': dark ? mixHex(c.accent, '#000000', 0.18) : '#ffffff',
    accent: c.accent,
    'accent-2': `color-mix(in srgb, var(--accent) ${dark ? 76 : 82}%, ${dark ? '#fff' : '#000'})`,
    'accent-grad': o.gradients
      ? `linear-gradient(135deg, ${c.accent}, ${mixHex(c.accent, toward, 0.75)})`
      : 'var(--accent)',
    sel: `color-mix(in srgb, var(--accent) 82%, ${dark ? '#fff' : '#000'})`,
    'cursor-bg': `color-mix(in srgb, var(--accent) ${dark ? 13 : 10}%, transparent)`,
    'cursor-line': `color-mix(in srgb, var(--accent) ${dark ? 55 : 60}%, transparent)`,
    hover: dark ? 'rgba(255, 255, 255, .035)' : 'rgba(0, 0, 0, .04)',
    'hover-strong': dark ? 'rgba(255, 255, 255, .07)' : 'rgba(0, 0, 0, .075)',
    'ctl-bg': dark ? 'rgba(255, 255, 255, .12)' : 'rgba(0, 0, 0, .1)',
    'row-alt': dark ? 'rgba(255, 255, 255, .022)' : 'rgba(0, 0, 0, .03)',
    scrollbar: mixHex(c.text, c.bg, 0.2),
    'scrollbar-hover': mixHex(c.text, c.bg, 0.32),
    ...o.extra,
  };
  return vars;
}

export function varBlock(selector: string, vars: Record<string, string>): string {
  const lines = Object.entries(vars).map(([k, v]) => `  --${k}: ${v};`);
  return `${selector} {\n${lines.join('\n')}\n}`;
}

export const LIGHT_SELECTOR = ':root[data-theme="light"]';
export const DARK_SELECTOR = ':root[data-theme="dark"]';
