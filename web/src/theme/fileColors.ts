// File-type colours: user rules turned into CSS for the file lists.

import type { FileColorRule } from './state';

const SAFE_COLOR = /^[A-Za-z0-9#(),.%\- ]+$/;
const EXT_TOKEN = /^[\w~$#@!%^&+=-]+$/;
const FOLDER_TOKENS = new Set(['폴더', 'dir', 'folder']);
const FOLDER_SELECTOR = '[data-dir]:not(.sel) .r-name';

function selectorsOf(exts: string): string[] {
  const out: string[] = [];
  for (const raw of exts.split(/[\s,]+/)) {
    const token = raw.trim().replace(/^\*?\./, '').toLowerCase();
    if (!token) continue;
    if (FOLDER_TOKENS.has(token)) out.push(FOLDER_SELECTOR);
    else if (EXT_TOKEN.test(token)) {
      out.push(`[data-ext="${token}"]:not(.sel) .r-name`, `[data-ext="${token}"]:not(.sel) .r-ext`);
    }
  }
  return out;
}

export function fileColorCss(rules: FileColorRule[]): string {
  const blocks: string[] = [];
  for (const rule of rules) {
    const color = String(rule.color ?? '').trim();
    if (!color || !SAFE_COLOR.test(color)) continue;
    const selectors = selectorsOf(String(rule.exts ?? ''));
    if (selectors.length) blocks.push(`${selectors.join(',\n')} { color: ${color}; }`);
  }
  return blocks.join('\n');
}
