// Key combinations as strings: "Ctrl+Alt+Shift+Win+Key". The same text is
// stored in the key map, shown in menus and compared by the key handler.

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const MODIFIER_KEYS = new Set(['Control', 'Alt', 'Shift', 'Meta']);

/** Combinations the list keeps for itself; they can never be bound. */
export const RESERVED_COMBOS: ReadonlySet<string> = new Set([
  'Enter', 'Tab', 'Space', 'Escape', 'Insert', 'Home', 'End', 'PageUp', 'PageDown',
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
  'Shift+ArrowUp', 'Shift+ArrowDown', 'Shift+ArrowLeft', 'Shift+ArrowRight',
]);

const isSingleChar = (s: string) => [...s].length === 1;
const isPrintableAscii = (s: string) => /^[\x20-\x7e]$/.test(s);

/** With an input method or a non-Latin layout, the letter of the physical key. */
function physicalLetter(code: string): string | null {
  const m = /^Key([A-Z])$/.exec(code) ?? /^Digit([0-9])$/.exec(code);
  return m ? m[1] : null;
}

function keyName(e: KeyPress): string {
  if (e.code === 'NumpadAdd') return 'Num+';
  if (e.code === 'NumpadSubtract') return 'Num-';
  if (e.key === ' ') return 'Space';
  const held = e.ctrlKey || e.altKey || e.metaKey;
  if (held && (e.key === 'Process' || (isSingleChar(e.key) && !isPrintableAscii(e.key)))) {
    const letter = physicalLetter(e.code);
    if (letter) return letter;
  }
  return isSingleChar(e.key) ? e.key.toUpperCase() : e.key;
}

/** The combination of a key press, or null for a modifier pressed alone. */
export function comboFromEvent(e: KeyPress): string | null {
  if (MODIFIER_KEYS.has(e.key)) return null;
  const name = keyName(e);
  // A typed symbol already carries Shift ("?" rather than "Shift+/").
  const shiftInName = isSingleChar(name) && !/^[A-Z0-9]$/.test(name);
  const parts: string[] = [];
  if (e.ctrlKey) parts.push('Ctrl');
  if (e.altKey) parts.push('Alt');
  if (e.shiftKey && !shiftInName) parts.push('Shift');
  if (e.metaKey) parts.push('Win');
  parts.push(name);
  return parts.join('+');
}

const ARROWS: [string, string][] = [
  ['ArrowLeft', '←'], ['ArrowRight', '→'], ['ArrowUp', '↑'], ['ArrowDown', '↓'],
];

/** How a combination is shown to the user. */
export function displayCombo(combo: string): string {
  let out = combo;
  for (const [name, glyph] of ARROWS) out = out.replace(name, glyph);
  return out.replace('Num+', 'Num +').replace('Num-', 'Num −');
}

/** Removes the first "Shift+" of a combination (null when it has none). */
export function withoutShift(combo: string): string | null {
  return combo.includes('Shift+') ? combo.replace('Shift+', '') : null;
}

/** Inserts "Shift+" before the key name of a combination. */
export function withShift(combo: string): string {
  const i = combo.lastIndexOf('+', combo.length - 2);
  return i < 0 ? `Shift+${combo}` : `${combo.slice(0, i + 1)}Shift+${combo.slice(i + 1)}`;
}
