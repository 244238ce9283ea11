// Records that travel between the pages and the back end. The records a
// command reads come from the back end's own declarations (commandTable.gen);
// those the page narrows (NetConfig, PluginDef, WfxItem) must stay assignable
// to them, which every call checks.
import type { WdxField } from './commandTable.gen';

export type {
  RenamePair, Resize, SearchOptions, VcsChange, VideoOpts, WcxTarget, WdxField, ZipRename,
} from './commandTable.gen';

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

/** One part of a folder listed in parts: its entries, and whether another part follows. */
export interface ListingPart {
  entries: FileEntry[];
  more: boolean;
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
  fields?: WdxField[];
}

/** `src` is the cached thumbnail's path, or null when the original is shown directly. */
export interface ThumbAnswer {
  src: string | null;
  w: number | null;
  h: number | null;
}
