// Every piece of markup taken from a file is cleaned before it reaches the page.

import DOMPurify from 'dompurify';

let hooked = false;

/** Links keep their href (the page's link handler opens them), but never a target or opener. */
function hookLinks(): void {
  if (hooked) return;
  hooked = true;
  DOMPurify.addHook('afterSanitizeAttributes', (node) => {
    if (node instanceof Element && node.tagName === 'A') {
      node.removeAttribute('target');
      node.setAttribute('rel', 'noopener noreferrer');
    }
  });
}

export function sanitizeHtml(html: string): string {
  hookLinks();
  return DOMPurify.sanitize(html, { FORBID_TAGS: ['style', 'form', 'base', 'meta'], FORBID_ATTR: ['formaction'] });
}

/** SVG markup from a file, cleaned of scripts and event handlers. */
export function sanitizeSvg(svg: string): string {
  hookLinks();
  return DOMPurify.sanitize(svg, { USE_PROFILES: { svg: true, svgFilters: true } });
}

/** Plain text made safe to place inside markup. */
export function escapeText(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}
