// Colour helpers: reading CSS colours to #rrggbb and mixing sRGB hex colours.

type Rgb = [number, number, number];

const NAMED: Record<string, string> = { white: '#ffffff', black: '#000000' };

const hex2 = (n: number) => Math.round(Math.min(255, Math.max(0, n))).toString(16).padStart(2, '0');
export const rgbToHex = ([r, g, b]: Rgb) => `#${hex2(r)}${hex2(g)}${hex2(b)}`;

function parseHex(s: string): Rgb | null {
  const m = /^#([0-9a-f]{3,8})$/i.exec(s);
  if (!m) return null;
  let h = m[1];
  if (h.length === 3 || h.length === 4) h = [...h.slice(0, 3)].map((c) => c + c).join('');
  else if (h.length === 8) h = h.slice(0, 6);
  else if (h.length !== 6) return null;
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)) as Rgb;
}

function parseRgbFunction(s: string): Rgb | null {
  const m = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)/i.exec(s);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : null;
}

/** Colours the page can compute (names, hsl, …) through a canvas, when there is one. */
function pageColor(s: string): Rgb | null {
  try {
    const ctx = document.createElement('canvas').getContext('2d');
    if (!ctx) return null;
    ctx.fillStyle = '#010203';
    ctx.fillStyle = s;
    const out = String(ctx.fillStyle);
    if (out === '#010203' && s.trim().toLowerCase() !== '#010203') return null;
    return parseHex(out) ?? parseRgbFunction(out);
  } catch {
    return null;
  }
}

export function parseColor(css: string): Rgb | null {
  const s = css.trim().toLowerCase();
  return parseHex(NAMED[s] ?? s) ?? parseRgbFunction(s) ?? pageColor(s);
}

/** "#rrggbb" of any CSS colour the page understands, else null. */
export function colorToHex(css: string): string | null {
  const rgb = parseColor(css);
  return rgb ? rgbToHex(rgb) : null;
}

/** Luminance without gamma, 0 … 1. */
export function luminance(hex: string): number | null {
  const rgb = parseColor(hex);
  if (!rgb) return null;
  const [r, g, b] = rgb.map((c) => c / 255);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** `share` (0 … 1) of colour a with the rest of colour b, as hex. */
export function mixHex(a: string, b: string, share: number): string {
  const x = parseColor(a) ?? [0, 0, 0];
  const y = parseColor(b) ?? [0, 0, 0];
  return rgbToHex(x.map((c, i) => c * share + y[i] * (1 - share)) as Rgb);
}
