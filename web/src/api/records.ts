// Records that travel between the pages and the back end.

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
  link?: boolean | string;
}

export interface UndoRecord {
  src: string;
  dst: string;
  undoable: boolean;
}

export interface FileOpResult {
  processed: number;
  skipped: number;
  undo: UndoRecord[];
}

export interface FileOpProgress {
  jobId: string;
  op: 'copy' | 'move' | 'pack' | 'extract' | 'convert' | 'ffmpeg';
  current: string;
  done: number;
  total: number;
}

export interface RemoteEntry {
  name: string;
  isDir: boolean;
  size: number;
  modified: number;
  hidden: boolean;
  readonly: boolean;
}

export interface ArchiveEntry {
  path: string;
  size: number;
  packed: number;
  modified: number;
  isDir: boolean;
}

export interface WcxTarget {
  path: string;
  isDir: boolean;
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

/** What `read_text_preview` answers; the text fallback of viewer routing carries it. */
export interface TextPreview {
  text: string;
  truncated: boolean;
  binary: boolean;
  /** Some bytes did not decode and became U+FFFD. */
  lossy?: boolean;
  /** The byte-order mark's encoding ("utf-8", "utf-16le", "utf-16be"), or "" for none. */
  bom?: string;
  /** The file's line endings: "lf", "crlf" or "cr"; "" when it has no line break. */
  eol?: string;
  [key: string]: unknown;
}

export interface WfxItem {
  path: string;
  isDir: boolean;
  [key: string]: unknown;
}

export interface RenamePair {
  [key: string]: unknown;
}

export interface ZipRename {
  [key: string]: unknown;
}

export interface VcsChange {
  path: string;
  code: string;
  orig?: string | null;
}

export type Resize = { mode: 'none' } | { mode: 'percent' | 'max'; value: number };

export interface VideoOpts {
  format: string;
  quality: string | number;
  width: number;
  fps: number;
  alpha: boolean;
  audio: boolean;
  deleteOriginal: boolean;
}

export interface SearchOptions {
  name?: string;
  nameRegex?: boolean;
  text?: string;
  textRegex?: boolean;
  caseSensitive?: boolean;
  wholeWords?: boolean;
  invertText?: boolean;
  minSize?: number;
  maxSize?: number;
  newerThan?: number;
  olderThan?: number;
  maxDepth?: number;
}

export interface NetConfig {
  id: string;
  protocol: 'sftp' | 'ftp';
  host: string;
  port: number;
  username: string;
  authType: 'password' | 'key' | 'anonymous';
  keyPath: string;
  remoteRoot: string;
}

export interface PluginDef {
  id: string;
  name: string;
  path: string;
  kind: 'wcx' | 'wlx' | 'wdx' | 'wfx';
  extensions: string[];
  enabled: boolean;
  detect?: string;
  fields?: { index: number; name: string; ftype: number; units: string[] }[];
}

/** `src` is the cached thumbnail's path, or null when the original is shown directly. */
export interface ThumbAnswer {
  src: string | null;
  w: number | null;
  h: number | null;
}
