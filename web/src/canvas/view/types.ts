// What a host gives the board and what the board hands back.
import type { FileEntry } from '../../api/records';
import type { Row } from '../../main/types';

/** The answer of a board action: a message to show, or nothing when the user cancelled. */
export type ActionResult = { ok: boolean; msg: string } | undefined;

/** The board's actions for the host's context menu. */
export interface BoardActions {
  tidySelected(): void;
  resetLayout(): void;
  saveSelectionImage(): Promise<ActionResult>;
  copySelectionImage(): Promise<ActionResult>;
  exportCanvasPng(): Promise<ActionResult>;
  exportJsonCanvas(): Promise<ActionResult>;
  /** Before the panel leaves the board's folder: false when the user keeps unsaved live editors. */
  mayLeave(): boolean;
}

export interface CanvasViewProps {
  cwd: string;
  /** The folder's entries in the host's order (filtered), maybe with the parent entry. */
  rows: Row[];
  /** The host's panel state: selection (names) and cursor (index into `rows`); `entries` all entries, unfiltered. */
  state: { selected: ReadonlySet<string>; cursor: number; entries?: readonly FileEntry[] };
  isActive: boolean;
  archiveExts?: readonly string[];
  onCursor(index: number): void;
  onOpen(entry: Row): void;
  onToggleSelect(name: string): void;
  onSelectMany(names: string[], additive: boolean): void;
  onClearSelect(): void;
  onRowContext(entry: Row | null, x: number, y: number, shift: boolean, ctrl: boolean): void;
  onUp(): void;
  onRegisterActions?(actions: BoardActions | null): void;
  /** Tells the user something (a toast where the host has them). */
  onNotice?(text: string, kind: 'ok' | 'error' | 'info'): void;
}
