// A place is one kind of location a panel can show: the local disk, the
// recent items, the smart folders, the network… Each place owns a set of
// paths, lists one of them and knows the folder above it. Adding a kind of
// location is one module here and one line in `index.ts`.
import type { api } from '../../api/api';
import { extAsWritten } from '../../paths';
import type { PluginDef } from '../../api/records';
import type { RemoteSources } from '../../api/remote';
import type { FileEntry } from '../types';
import type { Location } from './abilities';
import type { Folder, LocalFileApi } from './folder';
import type { ListingPartsApi, OnPart } from './listingParts';
import type { RemoteFolder } from './remote/folder';

export type PlaceKind = 'local' | 'recent' | 'smart' | 'network' | 'archive';

/** Where "up" leads: the folder and the name to put the cursor on. */
export interface Up {
  path: string;
  cursor?: string | null;
}

export interface Place {
  readonly kind: PlaceKind;
  owns(path: string): boolean;
  list(path: string): Promise<FileEntry[]>;
  /**
   * Present on places that list in parts: list(path), `onPart` hearing the
   * entries known so far as they come; once `wanted()` answers false the
   * listing stops and rejects with a cancellation.
   */
  listInParts?(path: string, onPart: OnPart, wanted: () => boolean): Promise<FileEntry[]>;
  /** The folder above `path`, or null where there is none. */
  parent(path: string): Up | null;
  /** The folder `path` addresses, with the verbs the file operations use. */
  folder(path: string): Folder;
  /**
   * Present on places that hold remotes: the remote folder a path addresses,
   * with its verbs, or null where no remote resolves (the network's top, an
   * unknown name). The file operations ask this instead of the place's kind.
   */
  remote?(path: string): RemoteFolder | null;
}

/** The commands places call. */
export type PlaceApi = Partial<ListingPartsApi> & Pick<typeof api, 'listDir' | 'recentFiles' | 'everythingList'>;

/** What places read from the window. */
export interface PlaceEnv {
  api: PlaceApi;
  /** The commands of local files (copy, move, delete, create). */
  files: LocalFileApi;
  remote: RemoteSources;
  /** The installed plug-ins (file-system plug-ins appear on the network). */
  plugins(): PluginDef[];
  /** The rclone remotes found (the network lists them after plug-ins and connections). */
  rcloneRemotes?(): string[];
  /** Where "up" leads from the top of a virtual place. */
  home(): string;
  /** Folder sizes measured in this session, shown on their rows. */
  folderSize(path: string): number | undefined;
}

/** A place kind: which paths it owns (decided from the path alone) and how to make it over an environment. */
export interface PlaceModule {
  readonly kind: PlaceKind;
  /** What its paths allow besides the file verbs. */
  readonly location: Location;
  owns(path: string): boolean;
  create(env: PlaceEnv): Place;
}

export function folderRow(name: string, path: string): FileEntry {
  return { name, path, isDir: true, size: 0, modified: 0, ext: '', hidden: false, readonly: false };
}

/** A row's `ext`: the extension as the name writes it. */
export const extOf = extAsWritten;
