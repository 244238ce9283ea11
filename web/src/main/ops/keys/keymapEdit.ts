// Editing the key map: recording a combination for an action, taking one
// over from another action, removing one.
import { RESERVED_COMBOS } from './combo';
import { KEY_ACTIONS, type Keymap } from './keymap';

export type RecordOutcome =
  | { kind: 'ignore' }
  | { kind: 'cancel' }
  | { kind: 'reserved'; combo: string }
  | { kind: 'already' }
  | { kind: 'conflict'; combo: string; other: string }
  | { kind: 'append'; map: Keymap };

/** What a key press means while recording for `id`; `key` is the raw key name. */
export function recordCombo(map: Keymap, id: string, combo: string | null, key: string): RecordOutcome {
  if (key === 'Escape') return { kind: 'cancel' };
  if (combo === null) return { kind: 'ignore' };
  if (RESERVED_COMBOS.has(combo)) return { kind: 'reserved', combo };
  if ((map[id] ?? []).includes(combo)) return { kind: 'already' };
  const other = KEY_ACTIONS.find((a) => a.id !== id && (map[a.id] ?? []).includes(combo));
  if (other) return { kind: 'conflict', combo, other: other.id };
  return { kind: 'append', map: { ...map, [id]: [...(map[id] ?? []), combo] } };
}

export function removeBinding(map: Keymap, id: string, combo: string): Keymap {
  return { ...map, [id]: (map[id] ?? []).filter((c) => c !== combo) };
}

export function takeOver(map: Keymap, id: string, other: string, combo: string): Keymap {
  return { ...removeBinding(map, other, combo), [id]: [...(map[id] ?? []), combo] };
}
