// The markup of a board note, made safe to place in the page: what could run
// or load something goes, the rest of the note's formatting stays. The result
// still goes through the page's one sanitiser before it is shown.
import { sanitizeHtml } from '../sanitize';

const DROPPED = 'script, iframe, object, embed, link, meta, base, form, svg';
const URL_ATTRS = ['href', 'src', 'xlink:href'];

export interface CleanNote {
  html: string;
  /** The style of the note's body, kept on the note's own box. */
  style: string;
}

function runsScript(value: string): boolean {
  return value.replace(/\s+/g, '').toLowerCase().startsWith('javascript:');
}

export function cleanNoteHtml(text: string): CleanNote {
  const doc = new DOMParser().parseFromString(text, 'text/html');
  for (const el of Array.from(doc.querySelectorAll(DROPPED))) el.remove();
  for (const el of Array.from(doc.querySelectorAll('*'))) {
    for (const attr of Array.from(el.attributes)) {
      const name = attr.name.toLowerCase();
      if (name.startsWith('on') || (URL_ATTRS.includes(name) && runsScript(attr.value))) el.removeAttribute(attr.name);
    }
  }
  const style = doc.body?.getAttribute('style') ?? '';
  return { html: sanitizeHtml(doc.body?.innerHTML ?? ''), style };
}

/** Lines of a note's text: line breaks at `br` and at the ends of blocks, trailing blank lines cut to one. */
export function noteLines(text: string): string[] {
  const doc = new DOMParser().parseFromString(text, 'text/html');
  for (const br of Array.from(doc.querySelectorAll('br'))) br.replaceWith('\n');
  for (const el of Array.from(doc.querySelectorAll('p, div, li, h1, h2, h3, h4, h5, h6, tr'))) el.append('\n');
  for (const el of Array.from(doc.querySelectorAll('script, style'))) el.remove();
  const lines = (doc.body?.textContent ?? '').split('\n');
  while (lines.length > 1 && lines[lines.length - 1].trim() === '' && lines[lines.length - 2].trim() === '') lines.pop();
  return lines;
}

/** Words of each line put on lines no wider than `width` (a word wider than that stands alone). */
export function wrapLines(lines: string[], width: number, measure: (s: string) => number): string[] {
  const out: string[] = [];
  for (const line of lines) {
    const words = line.split(/\s+/).filter(Boolean);
    if (words.length === 0) {
      out.push('');
      continue;
    }
    let current = words[0];
    for (const word of words.slice(1)) {
      const next = `${current} ${word}`;
      if (measure(next) <= width) current = next;
      else {
        out.push(current);
        current = word;
      }
    }
    out.push(current);
  }
  return out;
}
