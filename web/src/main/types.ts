// Records the main window shares with the back end and among its parts.

export interface FileEntry {
  name: string;
  path: string;
  isDir: boolean;
  size: number;
  modified: number;
  ext: string;
  hidden: boolean;
  readonly: boolean;
  cloud?: string;
  link?: string;
}

/** A visible row: a file entry, or the leading parent row. */
export interface Row extends FileEntry {
  isUp?: true;
}

export interface LaunchRequest {
  left: string | null;
  leftCursor: string | null;
  right: string | null;
  rightCursor: string | null;
  active: string | null;
  byActive: boolean;
  asTab: boolean;
  view: string | null;
  theme: string | null;
  project: string | null;
  any: boolean;
}

export type SortKey = 'name' | 'ext' | 'size' | 'modified';
export type ViewMode = 'detail' | 'brief' | 'thumbs' | 'canvas';
export type Side = 0 | 1;
