// What the terminal pane types into the shell. A change of folder is quoted
// for the shell that runs (the POSIX family or fish) so that it reads back
// exactly that folder; in a shell whose quoting is not known, a path the
// shell could take for keystrokes, or whose bytes the page cannot type,
// nothing is typed at all.

/** C0 controls, DEL and C1 controls: typed, they act as keys (Enter, Ctrl+C, escapes). */
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
/** Bytes of a name that is not UTF-8 reach the page as U+10FF80…U+10FFFF; typed, they would be other bytes. */
const CARRIED = /[\u{10FF80}-\u{10FFFF}]/u;

/** A word in single quotes; each single quote inside closes, is escaped, and reopens. */
export function posixQuote(text: string): string {
  return `'${text.replaceAll("'", `'\\''`)}'`;
}

/** A word in fish's single quotes, where a backslash escapes a quote or a backslash. */
export function fishQuote(text: string): string {
  return `'${text.replace(/[\\']/g, '\\$&')}'`;
}

/** Shells that read POSIX single quotes (the program's base name). */
const POSIX_SHELLS = new Set(['sh', 'bash', 'dash', 'zsh', 'ksh', 'ksh93', 'mksh', 'lksh', 'pdksh', 'ash', 'rbash', 'yash', 'posh', 'busybox']);

/** The quoting for the shell named `shell` (a program's base name), or null when not known. */
export function quoterFor(shell: string): ((text: string) => string) | null {
  if (POSIX_SHELLS.has(shell)) return posixQuote;
  if (shell === 'fish') return fishQuote;
  return null;
}

/** Whether a folder can be typed into the shell unchanged. */
export function typeableFolder(folder: string): boolean {
  return folder !== '' && !CONTROL.test(folder) && !CARRIED.test(folder);
}

/** The line that changes the folder of `shell`, or null for a folder that cannot be typed or a shell not known. */
export function cdLine(folder: string, shell: string): string | null {
  const quote = quoterFor(shell);
  return quote && typeableFolder(folder) ? `cd -- ${quote(folder)}\r` : null;
}

/** The folder the pane follows: the active panel's, while it shows a folder of the disk. */
export function followedFolder(previous: string, cwd: string, onDisk: boolean): string {
  return onDisk && cwd !== '' ? cwd : previous;
}

/** Where the terminal pane stands in the window. */
export interface DockState {
  /** Mounted the first time it is shown; a hidden pane keeps its session. */
  mounted: boolean;
  shown: boolean;
}

export const DOCK_CLOSED: DockState = { mounted: false, shown: false };

export function toggleDock(d: DockState): DockState {
  return d.shown ? { ...d, shown: false } : { mounted: true, shown: true };
}

export const PANE_MIN_HEIGHT = 120;
export const PANE_MAX_HEIGHT = 800;

/** The height while dragging the top edge: the start height plus the upward distance, clamped. */
export function draggedHeight(start: number, startY: number, y: number): number {
  return Math.min(PANE_MAX_HEIGHT, Math.max(PANE_MIN_HEIGHT, Math.round(start + (startY - y))));
}
