// The board's undo and redo stacks: snapshots taken before each change, at
// most UNDO_DEPTH kept, a new snapshot clearing the redo stack.
import { UNDO_DEPTH } from './types';

export class UndoStack<T> {
  private past: T[] = [];
  private future: T[] = [];

  constructor(private readonly depth = UNDO_DEPTH) {}

  /** Record the state as it was before a change. */
  push(snapshot: T): void {
    this.past.push(snapshot);
    if (this.past.length > this.depth) this.past.shift();
    this.future = [];
  }

  /** The state to show instead of `current`, or null with nothing to undo. */
  undo(current: T): T | null {
    const prev = this.past.pop();
    if (prev === undefined) return null;
    this.future.push(current);
    return prev;
  }

  redo(current: T): T | null {
    const next = this.future.pop();
    if (next === undefined) return null;
    this.past.push(current);
    if (this.past.length > this.depth) this.past.shift();
    return next;
  }

  clear(): void {
    this.past = [];
    this.future = [];
  }

  get canUndo(): boolean {
    return this.past.length > 0;
  }

  get canRedo(): boolean {
    return this.future.length > 0;
  }
}
