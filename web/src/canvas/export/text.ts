// Text of the exported picture: cut with "…" to a width, and note text
// wrapped into lines. Measured through the drawing context's own measure.

export type Measure = (text: string) => number;

/** The text when it fits, else shortened from the end (one character kept) until text + "…" fits. */
export function cutText(text: string, maxWidth: number, measure: Measure): string {
  if (measure(text) <= maxWidth) return text;
  const chars = Array.from(text);
  let n = chars.length - 1;
  while (n > 1 && measure(`${chars.slice(0, n).join('')}…`) > maxWidth) n--;
  return `${chars.slice(0, Math.max(1, n)).join('')}…`;
}

/**
 * Lines of a note: explicit line breaks and empty lines are kept; lines
 * break between words, the word that overflows going to the next line. A
 * single word wider than the line stays whole on its own line.
 */
export function wrapText(text: string, maxWidth: number, measure: Measure): string[] {
  const out: string[] = [];
  for (const para of text.split(/\r\n|\r|\n/)) {
    const words = para.split(' ');
    let line = '';
    for (const word of words) {
      const next = line === '' ? word : `${line} ${word}`;
      if (line !== '' && measure(next) > maxWidth) {
        out.push(line);
        line = word;
      } else {
        line = next;
      }
    }
    out.push(line);
  }
  return out;
}
