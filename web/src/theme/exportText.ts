// The theme text a user exports, and the name a theme text declares.

import type { ThemeState } from './state';

export function themeNameOf(css: string, fallback: string): string {
  const m = /name\s*:\s*([^\n*/]*)/i.exec(css.slice(0, 800));
  const name = m ? m[1].trim() : '';
  return name || fallback;
}

export function themeExportText(s: Pick<ThemeState, 'accent' | 'vars' | 'snippet'>, name: string, mode: string): string {
  let out = `/* brindlemoss theme\n   name: ${name}\n   mode: ${mode} */\n`;
  const accent = s.accent.trim();
  const overrides = Object.entries(s.vars).filter(([, v]) => String(v).trim() !== '');
  if (accent || overrides.length) {
    out += ':root, :root[data-theme] {\n';
    if (accent) out += `  --accent: ${accent};\n`;
    for (const [k, v] of overrides) out += `  --${k}: ${String(v).trim()};\n`;
    out += '}\n';
  }
  const snippet = s.snippet.trim();
  if (snippet) out += `\n${snippet}\n`;
  return out;
}
