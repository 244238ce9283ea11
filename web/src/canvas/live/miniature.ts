// The miniature board of an expanded folder card: which entries it shows, in
// what order, where each sits, and how the whole is fitted into the card.
import type { FileEntry } from '../../api';
import { type Box, CANVAS_FILE_NAME, type CanvasDocument, boundingBox, defaultCardSize, gridCellFor, gridPlaces, itemKey } from '../model';

export const MINI_LIMIT = 300;
const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

/** Visible entries, folders first, names in natural order; at most 300 and the count of the rest. */
export function miniatureEntries(list: readonly FileEntry[]): { shown: FileEntry[]; more: number } {
  const visible = list.filter((e) => !e.hidden && e.name.toLowerCase() !== CANVAS_FILE_NAME);
  visible.sort((a, b) => Number(b.isDir) - Number(a.isDir) || collator.compare(a.name, b.name));
  return { shown: visible.slice(0, MINI_LIMIT), more: Math.max(0, visible.length - MINI_LIMIT) };
}

export interface MiniCard {
  entry: FileEntry;
  key: string;
  box: Box;
  /** The document gives the card a size of its own. */
  sized: boolean;
}

/** Stored places first; the rest on the grid below them. */
export function miniatureCards(entries: readonly FileEntry[], doc: CanvasDocument): MiniCard[] {
  const placed: MiniCard[] = [];
  const loose: FileEntry[] = [];
  for (const entry of entries) {
    const key = itemKey(entry.name);
    const item = Object.hasOwn(doc.items, key) ? doc.items[key] : undefined;
    if (!item) {
      loose.push(entry);
      continue;
    }
    const size = defaultCardSize(entry.isDir);
    placed.push({ entry, key, box: { x: item.x, y: item.y, w: item.w ?? size.w, h: item.h ?? size.h }, sized: item.w !== undefined && item.h !== undefined });
  }
  const cell = gridCellFor(loose.map((e) => defaultCardSize(e.isDir)));
  const grid = gridPlaces(loose.map((e) => itemKey(e.name)), placed.map((c) => c.box), cell);
  const rest = loose.map((entry) => {
    const key = itemKey(entry.name);
    const at = grid.get(key)!;
    return { entry, key, box: { ...at, ...defaultCardSize(entry.isDir) }, sized: false };
  });
  return [...placed, ...rest];
}

/** Scale and offset that fit the content into the body with a 10-pixel margin; scale 1 at 10, 10 when empty. */
export function miniatureFit(content: Box[], width: number, height: number): { scale: number; ox: number; oy: number } {
  const box = boundingBox(content);
  if (!box) return { scale: 1, ox: 10, oy: 10 };
  const scale = Math.max(0.02, Math.min(1, (width - 20) / Math.max(1, box.w), (height - 20) / Math.max(1, box.h)));
  return { scale, ox: (width - box.w * scale) / 2 - box.x * scale, oy: (height - box.h * scale) / 2 - box.y * scale };
}
