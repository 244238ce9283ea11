// Stop-gap until the shared language module lands: every text exists in
// Korean and English; `tx` picks the one of the interface language.
import { loadSettings } from './settings';

let current: 'ko' | 'en' | null = null;

export function uiLang(): 'ko' | 'en' {
  if (current === null) current = loadSettings().lang;
  return current;
}

export function setUiLang(lang: 'ko' | 'en'): void {
  current = lang;
}

export function tx(ko: string, en: string): string {
  return uiLang() === 'ko' ? ko : en;
}

/** Fills `{name}` placeholders. */
export function fill(text: string, values: Record<string, string | number>): string {
  return text.replace(/\{(\w+)\}/g, (m, k: string) => (k in values ? String(values[k]) : m));
}
