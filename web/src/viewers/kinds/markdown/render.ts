// Markdown as sanitised HTML for the read-only places: previews, notes shown
// in the calendar, canvas cards. Headings get unique ids, local links and
// pictures point at file URLs, and mermaid blocks become SVG drawings.
import { Marked, type Tokens } from 'marked';
import { sanitizeHtml } from '../../../sanitize';
import { type Drawn, drawDiagram, isDiagram } from './diagrams';
import { renderedTarget } from './targets';

const REMOVED = /[\u2000-\u206F\u2E00-\u2E7F\\'!"#$%&()*+,./:;<=>?@[\]^`{|}~]/g;

/** The id of a heading's text, before repeats are numbered. */
export function slugOf(text: string): string {
  return text.toLowerCase().trim().replace(REMOVED, '').replace(/\s/g, '-');
}

/** Numbers repeated ids within one document: intro, intro-1, intro-2. */
export function createSlugger() {
  const seen = new Map<string, number>();
  return (text: string) => {
    const base = slugOf(text);
    let id = base;
    let n = seen.get(base) ?? 0;
    if (seen.has(base)) {
      do id = `${base}-${++n}`; while (seen.has(id));
      seen.set(base, n);
    }
    seen.set(id, seen.get(id) ?? 0);
    return id;
  };
}

export const escapeAttr = (v: string) => v.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const escapeText = (v: string) => v.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** The text a heading shows: its inline HTML without tags and entities. */
function plainText(html: string): string {
  const doc = new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html');
  return doc.body.textContent ?? '';
}

function placeholder(n: number): string {
  return `<div class="md-diagram" data-md-diagram="${n}"></div>`;
}

/** Markdown as HTML, sanitised; `folder` resolves relative targets. Empty text on any failure. */
export async function renderMarkdown(markdown: string, folder?: string | null): Promise<string> {
  try {
    const slug = createSlugger();
    const diagrams: Promise<Drawn>[] = [];
    const sources: string[] = [];
    const marked = new Marked({ gfm: true, breaks: false });
    marked.use({
      renderer: {
        heading(this: { parser: { parseInline(tokens: Tokens.Generic[]): string } }, token: Tokens.Heading) {
          const inner = this.parser.parseInline(token.tokens);
          return `<h${token.depth} id="${escapeAttr(slug(plainText(inner)))}">${inner}</h${token.depth}>\n`;
        },
        link(this: { parser: { parseInline(tokens: Tokens.Generic[]): string } }, token: Tokens.Link) {
          const title = token.title ? ` title="${escapeAttr(token.title)}"` : '';
          return `<a href="${escapeAttr(renderedTarget(token.href, folder))}"${title}>${this.parser.parseInline(token.tokens)}</a>`;
        },
        image(token: Tokens.Image) {
          const title = token.title ? ` title="${escapeAttr(token.title)}"` : '';
          return `<img src="${escapeAttr(renderedTarget(token.href, folder))}" alt="${escapeAttr(token.text)}"${title}>`;
        },
        code(token: Tokens.Code) {
          if (!isDiagram(token.lang)) return false;
          sources.push(token.text);
          diagrams.push(drawDiagram(token.text));
          return placeholder(diagrams.length - 1);
        },
      },
    });
    const html = sanitizeHtml(await marked.parse(markdown, { async: true }), { webPictures: true });
    const drawn = await Promise.all(diagrams);
    // Diagrams go in after the document is sanitised; each was sanitised on its own.
    return html.replace(/<div class="md-diagram" data-md-diagram="(\d+)"><\/div>/g, (_, n: string) => {
      const d = drawn[Number(n)];
      if (!d) return '';
      if ('svg' in d) return `<div class="md-diagram">${d.svg}</div>`;
      return `<pre><code class="language-mermaid">${escapeText(sources[Number(n)])}</code></pre>\n<p class="md-diagram-error">${escapeText(d.error)}</p>`;
    });
  } catch {
    return '';
  }
}
