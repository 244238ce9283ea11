// Records that travel between the pages and the back end. The records a
// command reads and those the back end answers with come from the back end's
// own declarations (commandTable.gen); those the page narrows (NetConfig,
// PluginDef, WfxItem) must stay assignable to them, which every call checks.
import type { WdxField } from './commandTable.gen';

export type {
  RenamePair, Resize, SearchOptions, VcsChange, VideoOpts, WcxTarget, WdxField, ZipRename,
} from './commandTable.gen';
export type {
  ArchiveEntry, FileEntry, FileOpProgress, FileOpResult, LaunchRequest, ListingPart, RemoteEntry, TextPreview,
  ThumbAnswer, UndoRecord,
} from './commandTable.gen';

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
