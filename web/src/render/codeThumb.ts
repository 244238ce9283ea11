// Highlighted markup of a code file's first lines for its tile: the file's
// language as the code view chooses it, each token an escaped span whose
// class names its kind (tok-keyword, tok-string…).
import type { LanguageSupport } from '@codemirror/language';
import { classHighlighter, highlightTree } from '@lezer/highlight';
import { escapeText as escapeHtml } from '../escapeText';
import { languageFor } from './codeLanguages';

const withBreaks = (html: string) => html.replace(/\r?\n/g, '<br>');

export async function highlightCode(text: string, ext: string): Promise<string> {
  const support = await languageFor(ext) as LanguageSupport | [];
  const language = Array.isArray(support) ? null : support.language;
  if (!language) return withBreaks(escapeHtml(text));
  const tree = language.parser.parse(text);
  let out = '';
  let at = 0;
  highlightTree(tree, classHighlighter, (from, to, classes) => {
    if (from > at) out += escapeHtml(text.slice(at, from));
    out += `<span class="${classes}">${escapeHtml(text.slice(from, to))}</span>`;
    at = to;
  });
  out += escapeHtml(text.slice(at));
  return withBreaks(out);
}
