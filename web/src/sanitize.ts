// Every piece of markup taken from a file is cleaned before it reaches the page.
// Cleaned markup runs nothing and fetches nothing: sources point only at local
// files and embedded data, with one exception, the pictures of a Markdown
// document, which may also come from http(s) addresses.

import DOMPurify from 'dompurify';
import { safeSheet, styleFetches } from './cssGuard';

/** Addresses of local files (the window's scheme, the loopback host's route) and embedded data. */
const LOCAL_OR_EMBEDDED = /^(?:data:|blob:|bmfile:|\/__bm\/file\?)/i;
const WEB = /^https?:\/\//i;
/** Attributes that fetch (or send) by themselves: always dropped. */
const FETCHING_ATTRS = new Set([
  'srcset', 'imagesrcset', 'poster', 'background', 'lowsrc', 'dynsrc', 'ping', 'action', 'formaction', 'data', 'codebase', 'archive', 'manifest', 'longdesc', 'profile', 'cite',
]);
/** Elements that load documents, media or style sheets. */
const FETCHING_TAGS = [
  'style', 'form', 'base', 'meta', 'link', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'portal', 'fencedframe',
  'video', 'audio', 'source', 'track', 'bgsound', 'noscript',
];
/** The schemes a link or picture may name (DOMPurify's list and the window's file scheme). */
const ALLOWED_URI = /^(?:(?:(?:f|ht)tps?|mailto|tel|callto|sms|cid|xmpp|matrix|bmfile):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i;

/** Set only while a Markdown document is being cleaned (cleaning is synchronous). */
let webPictures = false;

function isElementNamed(node: Node, names: string[]): boolean {
  return node instanceof Element && names.includes(node.localName.toLowerCase());
}

/** An address as the browser reads it: blanks and control characters do not count. */
const bare = (value: string) => value.replace(/[\u0000-\u0020]/g, '');

/** An address within the page's own origin: no scheme, no host. */
const relative = (v: string) => !/^[a-z][a-z0-9+.-]*:/i.test(v) && !/^[\\/][\\/]/.test(v);

/** Whether an element may keep a `src` (only pictures, only from allowed places). */
function keepsSource(node: Node, value: string): boolean {
  if (!isElementNamed(node, ['img'])) return false;
  const v = bare(value);
  return LOCAL_OR_EMBEDDED.test(v) || relative(v) || (webPictures && WEB.test(v));
}

/** Whether a non-link element may keep an `href` (SVG pictures, uses, filters): fragments and embedded data only. */
function keepsReference(node: Node, value: string): boolean {
  if (isElementNamed(node, ['a', 'area'])) return true;
  const v = bare(value);
  return v.startsWith('#') || /^data:/i.test(v);
}

function hook(): void {
  DOMPurify.addHook('uponSanitizeAttribute', (node, data) => {
    const name = data.attrName.toLowerCase();
    if (FETCHING_ATTRS.has(name)) data.keepAttr = false;
    else if (name === 'style' && styleFetches(data.attrValue)) data.keepAttr = false;
    else if (name === 'src' && !keepsSource(node, data.attrValue)) data.keepAttr = false;
    else if ((name === 'href' || name === 'xlink:href') && !keepsReference(node, data.attrValue)) data.keepAttr = false;
  });
  // Links keep their href (the page's link handler opens them), but never a target or opener.
  DOMPurify.addHook('afterSanitizeAttributes', (node) => {
    if (node instanceof Element && (node.localName === 'a' || node.localName === 'area')) {
      node.removeAttribute('target');
      node.setAttribute('rel', 'noopener noreferrer');
    }
  });
}

// DOMPurify's default object is shared by every library of the page that
// cleans markup with it (the diagram renderer too), so these rules hold there as well.
hook();

/**
 * Markup from a file. Only a Markdown document's pictures (`webPictures`)
 * may come from http(s) addresses; any other markup loads local files and
 * embedded data alone.
 */
export function sanitizeHtml(html: string, { webPictures: web = false }: { webPictures?: boolean } = {}): string {
  webPictures = web;
  try {
    return DOMPurify.sanitize(html, { FORBID_TAGS: FETCHING_TAGS, FORBID_ATTR: ['formaction'], ALLOWED_URI_REGEXP: ALLOWED_URI });
  } finally {
    webPictures = false;
  }
}

/**
 * A document's markup cleaned where it stands (`root` keeps its place):
 * nothing runs, nothing fetches, no frame or style sheet stays.
 */
export function sanitizeInPlace(root: Element): void {
  DOMPurify.sanitize(root, { IN_PLACE: true, FORBID_TAGS: FETCHING_TAGS, FORBID_ATTR: ['formaction'], ALLOWED_URI_REGEXP: ALLOWED_URI });
}

/**
 * A whole HTML document for a frame of its own that grants nothing: cleaned
 * like any markup (its own style sheets stay, bound to that frame), and led by
 * a policy that lets it load nothing but embedded data.
 */
export function frameDocument(html: string): string {
  const clean = DOMPurify.sanitize(html, {
    WHOLE_DOCUMENT: true, FORBID_TAGS: FETCHING_TAGS.filter((t) => t !== 'style'), FORBID_ATTR: ['formaction'], ALLOWED_URI_REGEXP: ALLOWED_URI,
  });
  return `<meta http-equiv="Content-Security-Policy" content="${FRAME_POLICY}">${clean}`;
}

/** The policy of a file's own frame: embedded pictures, styles and fonts only. */
export const FRAME_POLICY = "default-src 'none'; img-src data:; style-src 'unsafe-inline' data:; font-src data:";

let svgCount = 0;

/**
 * SVG markup from a file, cleaned of scripts, event handlers and anything that
 * fetches. Its style sheets are rebuilt under the drawing's own id, since a
 * style element of inline SVG would otherwise style the whole page. Without
 * `links`, anchors give way to what they hold.
 */
export function sanitizeSvg(svg: string, { links = true }: { links?: boolean } = {}): string {
  const forbidden = FETCHING_TAGS.filter((t) => t !== 'style').concat(links ? [] : ['a']);
  const fragment = DOMPurify.sanitize(svg, {
    USE_PROFILES: { svg: true, svgFilters: true }, FORBID_TAGS: forbidden,
    ALLOWED_URI_REGEXP: ALLOWED_URI, RETURN_DOM_FRAGMENT: true,
  });
  if (!fragment) return '';
  const sheets = Array.from(fragment.querySelectorAll('style'));
  if (sheets.length > 0) {
    const root = fragment.querySelector('svg');
    if (root && !/^[A-Za-z][\w-]*$/.test(root.id)) root.id = `bm-svg-${++svgCount}`;
    for (const sheet of sheets) {
      if (root) sheet.textContent = safeSheet(sheet.textContent ?? '', `#${root.id}`);
      else sheet.remove();
    }
  }
  const holder = document.createElement('div');
  holder.append(fragment);
  return holder.innerHTML;
}
