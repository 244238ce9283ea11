// The interface font's list (--font) names fonts of other systems before the
// generic family. For every size and weight a page draws, the web view looks
// up each family of the list until one is installed, and a family that is not
// installed is a costly look-up each time: on a system without them the first
// drawing of the main window spent tens of milliseconds on them. So a page
// measures once which of those families this system has and hands the list
// of these alone, the generic family last, to --font (through
// --font-installed, which the style sheet reads first). What is drawn stays
// the same: the families dropped would never have been used.

const GENERIC = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'emoji', 'math', 'fangsong']);

export function isGenericFamily(family: string): boolean {
  return GENERIC.has(family.toLowerCase()) || family.toLowerCase().startsWith('ui-');
}

/** The families of a CSS font-family list, unquoted, in order. */
export function parseFamilies(list: string): string[] {
  return list
    .split(',')
    .map((f) => f.trim().replace(/^(["'])(.*)\1$/, '$2').trim())
    .filter((f) => f !== '');
}

export function familyList(families: readonly string[]): string {
  return families.map((f) => (isGenericFamily(f) ? f : `"${f.replace(/["\\]/g, '')}"`)).join(', ');
}

/** The list without the named families this system lacks; generic families always stay. */
export function installedOnly(families: readonly string[], installed: (family: string) => boolean): string[] {
  return families.filter((f) => isGenericFamily(f) || installed(f));
}

// Text whose width differs between nearly any two fonts, Hangul included.
const SAMPLE = 'mmmmmmmmmmlli WQ@#0 가나다라';

/**
 * Tells whether a family is installed by the width of a sample drawn in it:
 * a missing family falls back to monospace and measures the same, which no
 * proportional font the list names would.
 */
function canvasProbe(): ((family: string) => boolean) | null {
  const ctx = document.createElement('canvas').getContext('2d');
  if (!ctx) return null;
  const width = (font: string) => {
    ctx.font = font;
    return ctx.measureText(SAMPLE).width;
  };
  // Each font named costs a look-up too: one generic family to fall back on.
  const fallback = width('32px monospace');
  return (family) => width(`32px ${familyList([family])}, monospace`) !== fallback;
}

/** Sets --font-installed once from the page's --font; where nothing can be measured, --font stays as it is. */
export function keepInstalledUiFonts(root: HTMLElement = document.documentElement): void {
  try {
    const families = parseFamilies(getComputedStyle(root).getPropertyValue('--font'));
    if (families.every(isGenericFamily)) return;
    const probe = canvasProbe();
    if (!probe) return;
    const kept = installedOnly(families, probe);
    if (kept.length > 0) root.style.setProperty('--font-installed', familyList(kept));
  } catch {
    /* the full list stays */
  }
}
