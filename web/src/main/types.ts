// Records the main window shares with the back end and among its parts.
import type { FileEntry } from '../api/records';

export type { FileEntry, LaunchRequest } from '../api/records';
export type { SortKey, ViewMode } from '../settings/stored';

/** A visible row: a file entry, or the leading parent row. */
export interface Row extends FileEntry {
  isUp?: true;
}

export type Side = 0 | 1;
