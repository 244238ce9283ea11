// The six built-in themes, listed before the user's themes.

import type { TextPair } from '../i18n/lang';
import { mixHex } from './color';
import { DARK_SELECTOR, LIGHT_SELECTOR, paletteVars, varBlock, type MainColors } from './palette';

export interface Preset { id: string; name: TextPair; css: string }

interface PresetSpec {
  id: string;
  name: TextPair;
  light: [bg: string, text: string, accent: string];
  dark: [bg: string, text: string, accent: string];
  gradients?: boolean;
  square?: boolean;
  dangerIsAccent?: boolean;
}

const SPECS: PresetSpec[] = [
  { id: 'preset-minimal-black', name: ['미니멀 블랙', 'Minimal Black'], light: ['#ffffff', '#0b0b0c', '#18181a'],
    dark: ['#000000', '#f3f3f4', '#e8e8ea'], square: true },
  { id: 'preset-summer', name: ['여름', 'Summer'], light: ['#eafaff', '#143a44', '#00b8c9'],
    dark: ['#06222a', '#e4f7f9', '#00ccd9'], gradients: true },
  { id: 'preset-autumn', name: ['가을', 'Autumn'], light: ['#f7ecdd', '#3c2a1c', '#c2562a'],
    dark: ['#1d140d', '#f3e4d4', '#e0742f'], gradients: true },
  { id: 'preset-winter', name: ['겨울', 'Winter'], light: ['#eef4fb', '#1c2c3c', '#3f8fd6'],
    dark: ['#0e1722', '#e7eef6', '#6fb8ec'], gradients: true },
  { id: 'preset-seaside', name: ['바다', 'Seaside'], light: ['#f4efe2', '#2c3d4a', '#5b91bd'],
    dark: ['#0f1d29', '#eae6da', '#6fa3cc'], gradients: true },
  { id: 'preset-redline', name: ['레드라인', 'Redline'], light: ['#ffffff', '#141416', '#d51f37'],
    dark: ['#161618', '#f3f3f4', '#e23048'], square: true, dangerIsAccent: true },
];

function presetVars(mode: 'light' | 'dark', [bg, text, accent]: [string, string, string], spec: PresetSpec) {
  const surface = mixHex(bg, mode === 'dark' ? '#ffffff' : text, mode === 'dark' ? 0.95 : 0.97);
  const c: MainColors = { bg, surface, text, accent };
  const extra: Record<string, string> = {
    radius: spec.square ? '0px' : '6px',
    'radius-lg': spec.square ? '0px' : '10px',
  };
  if (spec.dangerIsAccent) extra.danger = accent;
  return paletteVars(mode, c, { gradients: spec.gradients, extra });
}

function presetCss(spec: PresetSpec): string {
  return `/* brindlemoss preset: ${spec.id} (dual) */\n`
    + `${varBlock(LIGHT_SELECTOR, presetVars('light', spec.light, spec))}\n`
    + `${varBlock(DARK_SELECTOR, presetVars('dark', spec.dark, spec))}\n`;
}

export const PRESETS: Preset[] = SPECS.map((s) => ({ id: s.id, name: s.name, css: presetCss(s) }));

export const PRESET_LABEL: TextPair = ['프리셋', 'Preset'];
