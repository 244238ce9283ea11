// Turns an Obsidian or Typora theme style sheet into our base variables.

import { colorToHex, luminance } from './color';

export type ForeignKind = 'obsidian' | 'typora';
export interface Converted { kind: ForeignKind; css: string; mode: 'light' | 'dark'; dual?: boolean }

type Vars = Map<string, string>;
interface Rule { selector: string; decls: [string, string][] }

const wholeWord = (token: string) => new RegExp(`(?<![\\w-])${token.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}(?![\\w-])`);
const OBSIDIAN_MARKS = ['--background-primary', '--text-normal', '.theme-dark', '.theme-light', '--interactive-accent'].map(wholeWord);
const TYPORA_MARKS = ['#write', '--bg-color', '--side-bar-bg-color', '--md-char-color'].map(wholeWord);

export function foreignKind(css: string): ForeignKind | null {
  if (OBSIDIAN_MARKS.some((r) => r.test(css))) return 'obsidian';
  if (TYPORA_MARKS.some((r) => r.test(css))) return 'typora';
  return null;
}

const KEPT_PROPERTIES = new Set(['background', 'background-color', 'color']);

function parseRules(css: string): Rule[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  const rules: Rule[] = [];
  for (const m of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const decls: [string, string][] = [];
    for (const d of m[2].split(';')) {
      const colon = d.indexOf(':');
      if (colon < 0) continue;
      const rawName = d.slice(0, colon).trim();
      const name = rawName.startsWith('--') ? rawName : rawName.toLowerCase();
      if (!name.startsWith('--') && !KEPT_PROPERTIES.has(name)) continue;
      const value = d.slice(colon + 1).trim().replace(/\s*!important\s*$/i, '').trim();
      decls.push([name, value]);
    }
    rules.push({ selector: m[1].trim(), decls });
  }
  return rules;
}

const ROOTISH = /^(?::root|html|body)/;
const DARK_ATTR = /\[data-theme\s*=\s*["']?dark["']?\s*\]/;
const LIGHT_ATTR = /\[data-theme\s*=\s*["']?light["']?\s*\]/;

function partMode(part: string): 'dark' | 'light' | null {
  const tight = part.trim().replace(/\[([^\]]*)\]/g, (_m, inner: string) => `[${inner.replace(/\s+/g, '')}]`);
  const compounds = tight.split(/\s*[>+~]\s*|\s+/);
  const last = (compounds[compounds.length - 1] ?? '').toLowerCase().replace(ROOTISH, '');
  if (/\.theme-dark|\.is-dark/.test(last) || DARK_ATTR.test(last)) return 'dark';
  if (/\.theme-light|\.is-light/.test(last) || LIGHT_ATTR.test(last)) return 'light';
  return null;
}

function isGeneric(selector: string): boolean {
  const lower = selector.toLowerCase();
  if (/theme-dark|theme-light|is-dark|is-light|data-theme/.test(lower)) return false;
  const parts = lower.split(',');
  if (parts.some((p) => partMode(p) !== null)) return false;
  return parts.some((p) => {
    const rest = p.trim().replace(/^(?:(?::root|html|body)\s*)+/, '').trim();
    return rest === '' || rest === '#write';
  });
}

function variablesFor(rules: Rule[], mode: 'dark' | 'light'): Vars {
  const vars: Vars = new Map();
  const merge = (r: Rule) => r.decls.forEach(([k, v]) => vars.set(k, v));
  rules.filter((r) => isGeneric(r.selector)).forEach(merge);
  rules.filter((r) => r.selector.split(',').some((p) => partMode(p) === mode)).forEach(merge);
  return vars;
}

function resolveReferences(vars: Vars): void {
  for (let pass = 0; pass < 8; pass++) {
    let changed = false;
    for (const [k, v] of vars) {
      const next = v.replace(/var\(\s*(--[\w-]+)\s*(?:,[^()]*(?:\([^()]*\)[^()]*)*)?\)/g, (whole, ref: string) => {
        const target = vars.get(ref);
        return target !== undefined && !target.includes('var(') ? target : whole;
      });
      if (next !== v) {
        vars.set(k, next);
        changed = true;
      }
    }
    if (!changed) return;
  }
}

const TARGETS: [string, string[]][] = [
  ['bg', ['--background-primary', '--bg-color', '--background-color', 'background-color', 'background']],
  ['panel', ['--background-primary', '--bg-color', '--background-color']],
  ['panel-head', ['--background-secondary', '--background-secondary-alt', '--side-bar-bg-color']],
  ['surface', ['--background-secondary', '--side-bar-bg-color', '--background-primary-alt', '--bg-color']],
  ['surface-2', ['--background-secondary-alt', '--background-secondary', '--side-bar-bg-color']],
  ['toast-bg', ['--background-secondary', '--side-bar-bg-color', '--background-primary-alt']],
  ['input-bg', ['--background-primary-alt', '--background-secondary', '--bg-color']],
  ['border', ['--background-modifier-border', '--window-border', '--table-border-color', '--border-color']],
  ['border-soft', ['--background-modifier-border-hover', '--background-modifier-border', '--window-border']],
  ['border-strong', ['--background-modifier-border-focus', '--background-modifier-border', '--window-border']],
  ['text', ['--text-normal', '--text-color', 'color']],
  ['dim', ['--text-muted', '--meta-content-color', '--control-text-color']],
  ['faint', ['--text-faint', '--text-muted', '--meta-content-color']],
  ['on-accent', ['--text-on-accent']],
  ['accent', ['--interactive-accent', '--text-accent', '--primary-color', '--link-color', '--md-url-color']],
  ['accent-2', ['--interactive-accent-hover', '--text-accent-hover']],
  ['sel', ['--text-selection', '--select-text-bg-color']],
  ['scrollbar', ['--scrollbar-thumb-bg']],
  ['scrollbar-hover', ['--scrollbar-active-thumb-bg', '--scrollbar-thumb-bg']],
];

function usable(v: string | undefined): v is string {
  if (v === undefined || v === '' || v.includes('var(')) return false;
  const l = v.trim().toLowerCase();
  return l !== 'transparent' && l !== 'inherit';
}

interface Mapped { lines: string[]; bg?: string }

function mapVariant(rules: Rule[], mode: 'dark' | 'light'): Mapped | null {
  const vars = variablesFor(rules, mode);
  resolveReferences(vars);
  const found = new Map<string, string>();
  for (const [target, candidates] of TARGETS) {
    const hit = candidates.map((c) => vars.get(c)).find(usable);
    if (hit !== undefined) found.set(target, hit);
  }
  if (!found.has('bg') && !found.has('text')) return null;
  const lines = [...found].map(([k, v]) => `  --${k}: ${v};`);
  if (found.has('bg')) lines.push(`  --bg-grad: ${found.get('bg')};`);
  if (found.has('accent')) lines.push(`  --accent-grad: ${found.get('accent')};`);
  return { lines, bg: found.get('bg') };
}

const MARKS_DARK = /theme-dark|data-theme\s*=\s*["']?dark|\.is-dark/i;
const MARKS_LIGHT = /theme-light|data-theme\s*=\s*["']?light|\.is-light/i;

function modeOfBackground(bg: string | undefined, fallback: 'dark' | 'light'): 'dark' | 'light' {
  const hex = bg ? colorToHex(bg) : null;
  const l = hex ? luminance(hex) : null;
  return l === null ? fallback : l < 0.5 ? 'dark' : 'light';
}

export function convertForeignTheme(css: string, name: string): Converted | null {
  const kind = foreignKind(css);
  if (!kind) return null;
  const rules = parseRules(css);
  const marksDark = MARKS_DARK.test(css);
  if (marksDark && MARKS_LIGHT.test(css)) {
    const dark = mapVariant(rules, 'dark');
    const light = mapVariant(rules, 'light');
    if (!dark && !light) return null;
    const blocks = [
      dark && `:root[data-theme="dark"] {\n${dark.lines.join('\n')}\n}`,
      light && `:root[data-theme="light"] {\n${light.lines.join('\n')}\n}`,
    ].filter(Boolean);
    return { kind, css: `/* brindlemoss ← ${kind} theme: ${name} (dual) */\n${blocks.join('\n')}\n`, mode: 'dark', dual: true };
  }
  const variant = marksDark ? 'dark' : 'light';
  const mapped = mapVariant(rules, variant);
  if (!mapped) return null;
  const mode = modeOfBackground(mapped.bg, variant);
  return {
    kind,
    css: `/* brindlemoss ← ${kind} theme: ${name} (${mode}) */\n:root, :root[data-theme] {\n${mapped.lines.join('\n')}\n}\n`,
    mode,
  };
}
