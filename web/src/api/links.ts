// Clicked links never navigate a page away: web links and local files are
// handed to the system through `open_path`, everything else does nothing.

import { api } from './api';

const WEB_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:', 'ftp:', 'ftps:']);
const LOCAL_FILE_SCHEME = 'bmfile:';
const LOOPBACK_FILE_PATH = '/__bm/file';

function safeDecode(s: string): string | null {
  try {
    return decodeURIComponent(s);
  } catch {
    return null;
  }
}

/** The local path a file link names, or null for a link that is not a local file. */
function localPathOf(url: URL, pageOrigin: string): string | null | undefined {
  if (url.protocol === 'file:' || url.protocol === LOCAL_FILE_SCHEME) return safeDecode(url.pathname);
  if (url.origin === pageOrigin && url.pathname === LOOPBACK_FILE_PATH) return url.searchParams.get('path');
  return undefined;
}

/** Turns a decoded local path into what `open_path` gets: drive paths in Windows form, POSIX paths as they are. */
function openablePath(decoded: string | null): string | null {
  if (!decoded) return null;
  const bare = decoded.replace(/^\//, '');
  if (/^[A-Za-z]:/.test(bare)) return bare.replace(/\//g, '\\');
  return decoded.startsWith('/') ? decoded : null;
}

/** What a link's absolute URL opens, or null when the click should do nothing. */
export function linkTarget(href: string, pageOrigin: string): string | null {
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    return null;
  }
  const local = localPathOf(url, pageOrigin);
  if (local !== undefined) return openablePath(local);
  return WEB_SCHEMES.has(url.protocol) ? url.href : null;
}

/** Links the page handles itself: in-page anchors and script URLs. */
function leftToPage(rawHref: string): boolean {
  const h = rawHref.trim();
  return h === '' || h.startsWith('#') || /^javascript:/i.test(h);
}

/** The link element a click landed in (HTML or SVG, also inside a view's shadow root) and its raw and absolute address. */
function clickedLink(e: MouseEvent): { raw: string; href: string } | null {
  for (const node of e.composedPath()) {
    if (!(node instanceof Element)) continue;
    const name = node.localName.toLowerCase();
    if (name !== 'a' && name !== 'area') continue;
    const raw = node.getAttribute('href') ?? node.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
    if (raw === null) continue;
    let href = raw;
    try {
      href = new URL(raw, node.baseURI).href;
    } catch {
      // An address that does not parse opens nothing.
    }
    return { raw, href };
  }
  return null;
}

function onLinkClick(e: MouseEvent): void {
  if (e.defaultPrevented || (e.button !== 0 && e.button !== 1)) return;
  const link = clickedLink(e);
  if (!link) return;
  if (leftToPage(link.raw)) return;
  e.preventDefault();
  e.stopPropagation();
  const target = linkTarget(link.href, window.location.origin);
  if (target) api.openPath(target).catch(() => {});
}

let installed = false;

/** Installs the document-wide link handler once per page. */
export function installLinkHandler(doc: Document = document): void {
  if (installed) return;
  installed = true;
  doc.addEventListener('click', onLinkClick, true);
  doc.addEventListener('auxclick', onLinkClick, true);
}
