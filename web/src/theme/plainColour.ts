// Colours that come from a file are taken only in forms that can name a
// colour and nothing else: hex, the rgb/hsl functions with plain numbers, or
// a bare keyword. Anything else (url(), image functions, a second value
// tucked behind the colour) is refused, so a file's colour can never load
// something or add a declaration to the page's styles.

const HEX = /^#(?:[0-9a-f]{3}|[0-9a-f]{4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
const FUNCTION = /^(?:rgba?|hsla?)\(\s*[-+0-9.,%\s/a-z]*\)$/i;
const KEYWORD = /^[a-z]{3,24}$/i;
/** Inside a colour function only numbers, units of angle and "none" may stand. */
const FUNCTION_WORDS = /[a-z]+/gi;
const ALLOWED_WORDS = new Set(['deg', 'rad', 'grad', 'turn', 'none']);

/** The colour as given when it is a plain CSS colour; undefined for anything else. */
export function plainColour(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const s = value.trim();
  if (s.length === 0 || s.length > 64) return undefined;
  if (HEX.test(s) || KEYWORD.test(s)) return s;
  if (FUNCTION.test(s)) {
    const inside = s.slice(s.indexOf('(') + 1);
    const words = inside.match(FUNCTION_WORDS) ?? [];
    if (words.every((w) => ALLOWED_WORDS.has(w.toLowerCase()))) return s;
  }
  return undefined;
}

/** Six hexadecimal digits as an OOXML-style colour value gives them ("FF8800"), else undefined. */
export function hexDigits(value: string | null | undefined): string | undefined {
  return value && /^[0-9a-f]{6}$/i.test(value) ? value : undefined;
}
