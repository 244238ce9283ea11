// What the watcher has told of each panel's folder, and how much of it the
// panel's latest listing already shows. A listing that begins after a change
// was heard of reads the folder after the change happened, so the news heard
// up to then needs no listing of its own; anything heard later does.
import type { Side } from '../types';

interface Listed {
  path: string;
  /** How many changes had been heard of when the listing began. */
  heard: number;
}

export function createFolderNews() {
  const heard: [number, number] = [0, 0];
  const listed: [Listed | null, Listed | null] = [null, null];
  return {
    /** The watcher says the panel's folder changed. */
    heard(side: Side) {
      heard[side]++;
    },
    /**
     * A listing of `path` for the panel begins to read the folder; the answer
     * is called once its rows are in the panel (a listing that fails or is
     * dropped shows nothing, so it covers nothing).
     */
    listingBegins(side: Side, path: string): () => void {
      const at: Listed = { path, heard: heard[side] };
      return () => {
        listed[side] = at;
      };
    },
    /** Whether the panel showing `path` may miss a change the watcher told of. */
    unseen(side: Side, path: string): boolean {
      const last = listed[side];
      return last === null || last.path !== path || last.heard !== heard[side];
    },
  };
}
