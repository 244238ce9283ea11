// A folder listed in parts, shown in the panel as its parts come: each part
// sorted before it goes in, the cursor kept on its row or taken to the
// asked-for name as soon as that row comes.
import { folderApplied, folderListed } from '../panel/loadTiming';
import type { PanelState } from '../panel/panelState';
import { indexOfName } from '../panel/panelState';
import { panelCan } from '../places';
import type { FileEntry, Side } from '../types';
import { type Core, type CursorWish, KEEP_CURSOR } from './core';

// A folder listed in parts shows more of them at most this often: each
// showing sorts and draws every row known, and a load that ends sooner
// shows its first rows and then the whole.
const SHOW_PARTS_EVERY_MS = 300;
// Parts are shown while the rows known are at most this many: past them a
// screen holds the same first rows either way, and sorting every row known
// again would only hold back the whole, which is then sorted once.
const SHOW_PARTS_UP_TO = 65_536;

/** What showing parts needs of the listing. */
export interface PartsKit {
  c: Core;
  applyListing(side: Side, path: string, rows: FileEntry[], cursor: CursorWish): void;
  presorted(side: Side, path: string, rows: FileEntry[], inPlace: boolean): Promise<void>;
  cursorAfter(p: PanelState, next: PanelState, wish: CursorWish): number;
}

/**
 * The parts of one load shown as they come (while `showing()` holds): a
 * part goes in once the one before is in, it holds at least twice as many
 * entries (so sorting them all costs about twice one sort of the whole),
 * some time has passed and no more rows are known than are shown in parts
 * at most (SHOW_PARTS_UP_TO); each is sorted before it goes in. The first
 * part goes in as a listing; later ones replace the rows and keep the
 * cursor on its row, or take it to the asked-for name as soon as that row
 * comes while the cursor has not been moved.
 */
export function partsShown(k: PartsKit, side: Side, path: string, cursor: CursorWish, showing: () => boolean) {
  const { c, applyListing, presorted, cursorAfter } = k;
  const { d, panel, visible, updatePanel } = c;
  let inPanel: FileEntry[] | null = null;
  let listedNoted = false;
  let shownAt = 0;
  let waiting: readonly FileEntry[] | null = null;
  let running: Promise<void> | null = null;
  // Where this load put the cursor while the asked-for name had not come.
  let placed = -1;

  const replaceRows = (rows: FileEntry[]) =>
    updatePanel(side, (p) => {
      if (p.cwd !== path || !panelCan(p, 'listing') || p.branch) return p;
      const next: PanelState = { ...p, entries: rows };
      const stillPlaced = placed >= 0 && p.cursor === placed && typeof cursor === 'string';
      const at = stillPlaced ? indexOfName(visible(next), cursor) : -1;
      if (at >= 0) placed = -1;
      return { ...next, cursor: at >= 0 ? at : cursorAfter(p, next, KEEP_CURSOR) };
    });

  const show = (rows: FileEntry[]) => {
    if (inPanel === null) {
      applyListing(side, path, rows, cursor);
      if (typeof cursor === 'string' && indexOfName(visible(panel(side)), cursor) < 0) placed = panel(side).cursor;
    } else {
      replaceRows(rows);
    }
    inPanel = rows;
  };

  async function showParts() {
    while (waiting !== null) {
      const rows = waiting.slice();
      waiting = null;
      const first = inPanel === null;
      if (first) noteListed(rows);
      await presorted(side, path, rows, !first);
      if (!showing()) return;
      show(rows);
      shownAt = performance.now();
      if (first) folderApplied(path);
    }
  }

  // The load's timing follows its first rows: the whole listing's, or its first part's.
  function noteListed(rows: readonly FileEntry[]) {
    if (listedNoted) return;
    listedNoted = true;
    folderListed(rows);
  }

  return {
    heard(known: readonly FileEntry[]) {
      const every = d.showPartsEveryMs ?? SHOW_PARTS_EVERY_MS;
      const upTo = d.showPartsUpTo ?? SHOW_PARTS_UP_TO;
      const enough =
        inPanel === null || (known.length <= upTo && known.length >= 2 * inPanel.length && performance.now() - shownAt >= every);
      if (!enough || !showing()) return;
      waiting = known;
      if (running === null) running = showParts().finally(() => (running = null));
    },
    /** Resolves once no part is on its way into the panel. */
    settled: async () => {
      waiting = null;
      while (running !== null) await running;
    },
    /** The rows in the panel so far, null before the first part. */
    inPanel: () => inPanel,
    noteListed,
    show,
  };
}

