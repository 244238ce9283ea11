// Row order of a panel: folders first in either direction, then the chosen
// key, ties broken by a plain comparison of the names.
import type { FileEntry, SortKey } from '../types';

const natural = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
const plain = new Intl.Collator();

function byKey(key: SortKey, a: FileEntry, b: FileEntry): number {
  switch (key) {
    case 'name':
      return natural.compare(a.name, b.name);
    case 'ext': {
      const ea = a.ext.toLowerCase();
      const eb = b.ext.toLowerCase();
      if (ea !== eb) return ea < eb ? -1 : 1;
      return natural.compare(a.name, b.name);
    }
    case 'size':
      return a.size - b.size;
    case 'modified':
      return a.modified - b.modified;
  }
}

export function compareEntries(key: SortKey, asc: boolean): (a: FileEntry, b: FileEntry) => number {
  return (a, b) => {
    if (a.isDir !== b.isDir) return a.isDir ? -1 : 1;
    const c = byKey(key, a, b) || plain.compare(a.name, b.name);
    return asc ? c : -c;
  };
}

export function sortEntries<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean): T[] {
  return [...rows].sort(compareEntries(key, asc));
}

/** A header click: the same key flips the direction; a new key starts in its natural direction. */
export function nextSort(curKey: SortKey, curAsc: boolean, clicked: SortKey): { key: SortKey; asc: boolean } {
  if (clicked === curKey) return { key: clicked, asc: !curAsc };
  return { key: clicked, asc: clicked === 'name' || clicked === 'ext' };
}
