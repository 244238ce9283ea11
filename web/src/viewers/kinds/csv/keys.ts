// The grid's keys: moving and extending the selection, copy, paste, save,
// clearing, and starting an edit by typing; and the keys of the cell editor.
import type { Cell } from '../../../formats/csv';
import { ctrlKey } from '../../frame';
import type { Editing } from './table';

export interface GridKeyActs {
  focus: Cell;
  rowCount: number;
  cols: number;
  visibleRows: number;
  editable: boolean;
  copy(): void;
  paste(): void;
  save(): void;
  selectAll(): void;
  clear(): void;
  startEdit(text?: string): void;
  select(cell: Cell, extend: boolean): void;
}

export function gridKey(e: React.KeyboardEvent, a: GridKeyActs) {
  const { r, c } = a.focus;
  const ctrl = ctrlKey(e);
  const k = e.key;
  const done = () => {
    e.preventDefault();
    e.stopPropagation();
  };
  if (ctrl && (k === 'c' || k === 'C')) return done(), a.copy();
  if (ctrl && (k === 'v' || k === 'V')) return done(), a.paste();
  if (ctrl && (k === 's' || k === 'S')) return done(), a.save();
  if (ctrl && (k === 'a' || k === 'A')) return done(), a.selectAll();
  if (k === 'Delete' || k === 'Backspace') {
    done();
    if (a.editable) a.clear();
    return;
  }
  if (k === 'Enter' || k === 'F2') return done(), a.startEdit();
  const moves: Record<string, Cell> = {
    ArrowUp: { r: r - 1, c }, ArrowDown: { r: r + 1, c }, ArrowLeft: { r, c: c - 1 }, ArrowRight: { r, c: c + 1 },
    PageUp: { r: r - a.visibleRows, c }, PageDown: { r: r + a.visibleRows, c },
    Home: { r: ctrl ? 0 : r, c: 0 }, End: { r: ctrl ? a.rowCount - 1 : r, c: a.cols - 1 },
  };
  if (k === 'Tab') return done(), a.select({ r, c: c + 1 }, false);
  if (moves[k]) return done(), a.select(moves[k], e.shiftKey);
  if (k.length === 1 && !ctrl && !e.altKey && a.editable) return done(), a.startEdit(k);
}

export interface EditorKeyActs {
  /** Commits the edit (and the open edit is part of what the user saves). */
  commitAndSave(): void;
  commit(move: Cell): void;
  setText(text: string): void;
  cancel(): void;
}

export function editorKey(e: React.KeyboardEvent<HTMLTextAreaElement>, editing: Editing, a: EditorKeyActs) {
  if (ctrlKey(e) && (e.key === 's' || e.key === 'S')) {
    e.preventDefault();
    a.commitAndSave();
  } else if (e.key === 'Enter' && (e.altKey || e.shiftKey)) {
    // A line break inside the cell.
    e.preventDefault();
    const el = e.currentTarget;
    const text = el.value.slice(0, el.selectionStart) + '\n' + el.value.slice(el.selectionEnd);
    const at = el.selectionStart + 1;
    a.setText(text);
    requestAnimationFrame(() => el.setSelectionRange(at, at));
  } else if (e.key === 'Enter') {
    e.preventDefault();
    a.commit({ r: editing.r + 1, c: editing.c });
  } else if (e.key === 'Tab') {
    e.preventDefault();
    a.commit({ r: editing.r, c: editing.c + (e.shiftKey ? -1 : 1) });
  } else if (e.key === 'Escape') {
    e.preventDefault();
    e.nativeEvent.stopImmediatePropagation();
    a.cancel();
  }
}
