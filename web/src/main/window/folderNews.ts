// What the watcher has told of each panel's folder, and how much of it the
// panel's latest listing already shows. The back end numbers its notices, and
// a listing's first part carries the number of the last notice sent before
// the folder was read: a notice numbered up to it is shown already, whichever
// of the two reached the page first. Where a listing has no number (a place
// the back end does not watch, the listing made before the window started),
// notices heard before the listing began count as shown.
import type { Side } from '../types';

interface Listed {
  path: string;
  /** How many notices had been heard of when the listing began. */
  heard: number;
  /** The number of the last notice sent before the folder was read, if told. */
  news?: number;
}

/** One listing of a panel, as the news hears of it. */
export interface ListingNews {
  /** Its rows are in the panel; `news` is the number its first part carried. */
  shown(news?: number): void;
  /** It is over, shown, failed or dropped. */
  ended(): void;
}

export function createFolderNews() {
  const heard: [number, number] = [0, 0];
  const lastNumber: [number, number] = [0, 0];
  const listed: [Listed | null, Listed | null] = [null, null];
  const running: [number, number] = [0, 0];
  const waiting: [Array<() => void>, Array<() => void>] = [[], []];

  return {
    /** The watcher says the panel's folder changed (`news`: the notice's number). */
    heard(side: Side, news?: number) {
      heard[side]++;
      if (news !== undefined && news > lastNumber[side]) lastNumber[side] = news;
    },
    /** A listing of `path` for the panel begins to read the folder. */
    listingBegins(side: Side, path: string): ListingNews {
      const at = heard[side];
      running[side]++;
      let over = false;
      return {
        shown(news) {
          listed[side] = { path, heard: at, news };
        },
        ended() {
          if (over) return;
          over = true;
          if (--running[side] === 0) for (const check of waiting[side].splice(0)) check();
        },
      };
    },
    /** Runs `check` now, or once the panel's listings under way have ended (one of them may show the news). */
    afterListings(side: Side, check: () => void) {
      if (running[side] === 0) check();
      else waiting[side].push(check);
    },
    /** Whether the panel showing `path` may miss a change the watcher told of. */
    unseen(side: Side, path: string): boolean {
      const last = listed[side];
      if (last === null || last.path !== path) return true;
      return last.news !== undefined ? lastNumber[side] > last.news : last.heard !== heard[side];
    },
  };
}
