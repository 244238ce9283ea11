// Highlighted code for tiles, through the highlighter loaded on first use;
// any failure falls back to the escaped text.
import { escapeText } from '../escapeText';

export async function codeThumbHtml(text: string, ext: string): Promise<string> {
  try {
    const { highlightCode } = await import('../render/codeThumb');
    return await highlightCode(text, ext);
  } catch {
    return escapeText(text).replace(/\r?\n/g, '<br>');
  }
}
