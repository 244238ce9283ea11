// Plain text placed inside markup. Apart from the sanitiser, so that code
// that only escapes text does not load it.

/** Plain text made safe to place inside markup. */
export function escapeText(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}
