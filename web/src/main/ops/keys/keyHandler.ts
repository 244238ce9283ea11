// What one key press in the main window means. The window listener asks
// `decideKey` and carries out the answer; overlays are checked by the caller.
import type { ActionId } from '../actions/table';
import { type KeyPress, comboFromEvent, withoutShift } from './combo';

export type FixedKey =
  | 'tab' | 'enter' | 'space' | 'insert' | 'escape' | 'home' | 'end' | 'page-up' | 'page-down'
  | 'up' | 'down' | 'left' | 'right' | 'tab-left' | 'tab-right';

export type KeyDecision =
  | { kind: 'action'; id: ActionId }
  | { kind: 'here'; id: 'pack' | 'unpack' }
  | { kind: 'fixed'; key: FixedKey; shift: boolean }
  | { kind: 'quick'; char: string }
  | { kind: 'close-filter' }
  | null;

export interface KeyTarget {
  /** The event comes from a text field, a text area or an editable element. */
  editable: boolean;
  /** ...which is the panel filter's input. */
  filterInput: boolean;
  filterText: string;
}

const FIXED: Record<string, FixedKey> = {
  Tab: 'tab', Enter: 'enter', ' ': 'space', Insert: 'insert', Escape: 'escape', Home: 'home', End: 'end',
  PageUp: 'page-up', PageDown: 'page-down', ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right',
};

const EDITING_KEYS = new Set(['Backspace', 'ArrowLeft', 'ArrowRight', 'Home', 'End']);
const isChar = (key: string) => [...key].length === 1;

/** Keys the filter input keeps for itself. */
function staysInFilter(e: KeyPress, filterText: string): boolean {
  if (e.ctrlKey || e.altKey || e.metaKey) return false;
  if (isChar(e.key) && e.key !== ' ') return true;
  return filterText !== '' && EDITING_KEYS.has(e.key);
}

export function decideKey(e: KeyPress, target: KeyTarget, lookup: ReadonlyMap<string, ActionId>): KeyDecision {
  if (target.filterInput) {
    if (e.key === 'Escape') return { kind: 'close-filter' };
    if (staysInFilter(e, target.filterText)) return null;
  } else if (target.editable) {
    return null;
  }
  const combo = comboFromEvent(e);
  if (combo === null) return null;
  const id = lookup.get(combo);
  if (id) return { kind: 'action', id };
  if (e.shiftKey) {
    const plain = withoutShift(combo);
    const base = plain ? lookup.get(plain) : undefined;
    if (base === 'pack' || base === 'unpack') return { kind: 'here', id: base };
  }
  // Editing the path has its fixed key, like the list's own keys.
  if (combo === 'Ctrl+L') return { kind: 'action', id: 'path-edit' };
  const held = e.ctrlKey || e.altKey || e.metaKey;
  if (e.ctrlKey && !e.altKey && !e.metaKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) {
    return { kind: 'fixed', key: e.key === 'ArrowLeft' ? 'tab-left' : 'tab-right', shift: e.shiftKey };
  }
  if (!held && e.key in FIXED) return { kind: 'fixed', key: FIXED[e.key], shift: e.shiftKey };
  if (!held && isChar(e.key)) return { kind: 'quick', char: e.key };
  return null;
}
