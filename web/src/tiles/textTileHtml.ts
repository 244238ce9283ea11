// The text tiles' content: a file's first bytes as markup (Markdown,
// highlighted code, a small table, plain text), remembered per tile key.
// Binary content gives nothing; so does a failure.
import { api } from '../api/api';
import { escapeText } from '../escapeText';
import { parseAll } from '../formats/csv';
import { parentFolder } from '../viewers/kinds';
import { codeThumbHtml } from '../makers/code';
import { KeyedMemo } from '../makers/memo';

export type TextTileKind = 'markdown' | 'code' | 'csv' | 'text';

const BYTES: Record<TextTileKind, number> = { markdown: 16_384, code: 2048, csv: 4096, text: 2048 };
const memo = new KeyedMemo<string | null>();

/** The first 20 non-blank lines as a table of at most 8 cells a row, the first row its header. */
export function csvTableHtml(text: string, delim: string): string {
  const lines = text.split(/\r?\n/).filter((l) => l.trim() !== '').slice(0, 20);
  const rows = parseAll(lines.join('\n'), delim).map((r) => r.slice(0, 8));
  const cells = (r: string[], tag: string) => r.map((c) => `<${tag}>${escapeText(c)}</${tag}>`).join('');
  const [head, ...body] = rows;
  return `<table><thead><tr>${cells(head ?? [], 'th')}</tr></thead><tbody>${body.map((r) => `<tr>${cells(r, 'td')}</tr>`).join('')}</tbody></table>`;
}

/** Rendered as the previews render it: local pictures beside the file and diagrams show. */
async function markdownHtml(text: string, path: string): Promise<string> {
  const { renderMarkdown } = await import('../viewers/kinds/markdown/render');
  return renderMarkdown(text, parentFolder(path));
}

async function make(kind: TextTileKind, text: string, path: string, ext: string): Promise<string> {
  switch (kind) {
    case 'markdown': return markdownHtml(text, path);
    case 'code': return codeThumbHtml(text, ext);
    case 'csv': return csvTableHtml(text, ext === 'tsv' ? '\t' : ',');
    case 'text': return escapeText(text);
  }
}

export function cachedTextTile(kind: TextTileKind, key: string): string | null | undefined {
  return memo.peek(`${kind}|${key}`);
}

export function textTile(kind: TextTileKind, path: string, ext: string, key: string): Promise<string | null> {
  return memo.get(`${kind}|${key}`, async () => {
    const preview = await api.readTextPreview(path, BYTES[kind]);
    if (preview.binary) return null;
    return make(kind, preview.text, path, ext);
  }, null);
}
