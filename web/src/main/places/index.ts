// Every kind of location in the order they are asked whether they own a
// path; the local disk comes last and owns the rest.
import { type Ability, type Location, type Words, ARCHIVE_ENTRIES } from './abilities';
import { type ArchiveView, archive, archiveFolder } from './archive/place';
import type { Folder } from './folder';
import { local } from './local/place';
import { network } from './remote/place';
import type { Place, PlaceEnv, PlaceKind, PlaceModule } from './place';
import { recent } from './local/recent';
import { smart } from './local/smart';

export type { Ability, Words } from './abilities';
export type { Families, Folder, FolderVerb, LocalFileApi } from './folder';
export type { ShownFolder, Transfer, Verb } from './verbs';
export type { Place, PlaceApi, PlaceEnv, PlaceKind, Up } from './place';

const PLACES: readonly PlaceModule[] = [recent, network, smart, archive, local];

function moduleOf(path: string): PlaceModule {
  return PLACES.find((p) => p.owns(path)) ?? local;
}

/** The kind of location a path addresses, from the path alone. */
export function placeKind(path: string): PlaceKind {
  return moduleOf(path).kind;
}

/** A panel's location: its path and the archive shown on top of it, if any. */
export interface Located {
  cwd: string;
  archive?: ArchiveView | null;
}

const locationOf = (p: Located): Location => (p.archive ? ARCHIVE_ENTRIES : moduleOf(p.cwd).location);

/** Whether the location a path names (with no archive on top) has an ability. */
export const placeCan = (path: string, ability: Ability): boolean => moduleOf(path).location.abilities.has(ability);

/** Whether a panel's location has an ability. */
export const panelCan = (p: Located, ability: Ability): boolean => locationOf(p).abilities.has(ability);

/** The words actions take in a panel's location. */
export const panelWords = (p: Located): Words => locationOf(p).words;

export interface Places {
  of(path: string): Place;
  /** The folder a path addresses, with its verbs. */
  folderAt(path: string): Folder;
  /** A path that names a file or folder of the local disk (not a row of a virtual place). */
  onDisk(path: string): boolean;
  /** The folder a panel shows: the archive it browses, else its path's folder. */
  shown(panel: Located): Folder;
}

/** The places of one window over its environment. */
export function createPlaces(env: PlaceEnv): Places {
  const made = new Map<PlaceKind, Place>(PLACES.map((p) => [p.kind, p.create(env)]));
  const of = (path: string) => made.get(moduleOf(path).kind)!;
  const folderAt = (path: string) => of(path).folder(path);
  return { of, folderAt, onDisk: (path) => moduleOf(path) === local, shown: (p) => (p.archive ? archiveFolder(p.cwd, p.archive) : folderAt(p.cwd)) };
}
