// Highlighted code for tiles, through the highlighter loaded on first use;
// any failure falls back to the escaped text.
export function escapeText(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

export async function codeThumbHtml(text: string, ext: string): Promise<string> {
  try {
    const { highlightCode } = await import('../render/codeThumb');
    return await highlightCode(text, ext);
  } catch {
    return escapeText(text).replace(/\r?\n/g, '<br>');
  }
}
