// Search hits as the panel uses them: rows of a flat list, and where a hit lives.
import { extAsWritten } from '../../paths';
import type { FileEntry } from '../../api/records';
import { parentFolder } from '../../viewers/routing';

/** A hit as the back end reports it (its file entry without the derived keys). */
export interface SearchHit {
  path: string;
  name: string;
  isDir: boolean;
  size: number;
  modified: number;
}

/** At most this many hits are listed in the dialog; feeding shows them all. */
export const SHOWN_HITS = 500;

/** The hit's path below `folder` when it is inside it (letter case ignored), else the whole path. */
export function relativeName(path: string, folder: string): string {
  const base = folder.replace(/[\\/]+$/, '');
  const head = path.slice(0, base.length);
  const sep = path.charAt(base.length);
  if (head.toLowerCase() === base.toLowerCase() && (sep === '/' || sep === '\\') && path.length > base.length + 1) {
    return path.slice(base.length + 1);
  }
  return path;
}

/** The hits as the rows of a flat list shown in `folder`. */
export function feedRows(hits: readonly SearchHit[], folder: string): FileEntry[] {
  return hits.map((h) => ({
    name: relativeName(h.path, folder),
    path: h.path,
    isDir: h.isDir,
    size: h.isDir ? 0 : h.size,
    modified: h.modified,
    ext: h.isDir ? '' : extAsWritten(h.name),
    hidden: h.name.startsWith('.'),
    readonly: false,
  }));
}

/** The folder a hit is in (the hit itself when it has no parent). */
export function hitFolder(hit: SearchHit): string {
  return parentFolder(hit.path) ?? hit.path;
}
