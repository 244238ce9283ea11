// The markup of a board note, made safe to place in the page: what could run
// or load something goes, the rest of the note's formatting stays. Pictures
// stay only when the note carries their data; style declarations stay only
// for text and box properties with plain values. The result still goes
// through the page's one sanitiser before it is shown.
import { sanitizeHtml } from '../sanitize';
import { plainColour } from '../theme/plainColour';

const DROPPED = 'script, iframe, frame, frameset, object, embed, link, meta, base, form, svg, style, audio, video, source, track, picture, input, portal';
const URL_ATTRS = ['href', 'src', 'xlink:href'];
/** Attributes that make the page load something as soon as the note is shown (or a link is followed). */
const LOADING_ATTRS = ['srcset', 'poster', 'background', 'ping', 'lowsrc', 'dynsrc', 'action', 'formaction', 'data', 'codebase'];
const COLOUR_PROPS = new Set(['color', 'background-color']);
const KEPT_PROPS = /^(?:font-(?:family|size|weight|style|variant)|text-(?:align|decoration|indent)|line-height|letter-spacing|word-spacing|white-space|vertical-align|(?:margin|padding)(?:-(?:top|right|bottom|left))?)$/;

export interface CleanNote {
  html: string;
  /** The style of the note's body, kept on the note's own box. */
  style: string;
}

function runsScript(value: string): boolean {
  return value.replace(/\s+/g, '').toLowerCase().startsWith('javascript:');
}

/** A declaration kept: a text or box property whose value cannot load or escape, or a plain colour. */
function keptDeclaration(declaration: string): string | null {
  const colon = declaration.indexOf(':');
  if (colon < 0) return null;
  const prop = declaration.slice(0, colon).trim().toLowerCase();
  const value = declaration.slice(colon + 1).trim();
  if (COLOUR_PROPS.has(prop)) return plainColour(value.replace(/\s*!important$/i, '')) === undefined ? null : `${prop}:${value}`;
  if (!KEPT_PROPS.test(prop) || /[()\\{}<>@]/.test(value) || value === '') return null;
  return declaration.trim();
}

/** A style attribute's declarations, only those `keptDeclaration` allows, in their order. */
export function cleanNoteStyle(style: string): string {
  return style.split(';').map(keptDeclaration).filter((d): d is string => d !== null).join(';');
}

/** Only pictures whose data the note carries itself. */
function carriedPicture(value: string): boolean {
  return /^data:image\//i.test(value.trim());
}

function cleanAttributes(el: Element): void {
  for (const attr of Array.from(el.attributes)) {
    const name = attr.name.toLowerCase();
    const dropped = name.startsWith('on')
      || LOADING_ATTRS.includes(name)
      || (URL_ATTRS.includes(name) && runsScript(attr.value))
      || (name === 'src' && !carriedPicture(attr.value))
      || (name === 'xlink:href' && !attr.value.trim().startsWith('#'));
    if (dropped) el.removeAttribute(attr.name);
    else if (name === 'style') el.setAttribute('style', cleanNoteStyle(attr.value));
  }
}

export function cleanNoteHtml(text: string): CleanNote {
  const doc = new DOMParser().parseFromString(text, 'text/html');
  for (const el of Array.from(doc.querySelectorAll(DROPPED))) el.remove();
  for (const el of Array.from(doc.body?.querySelectorAll('*') ?? [])) cleanAttributes(el);
  const style = cleanNoteStyle(doc.body?.getAttribute('style') ?? '');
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
