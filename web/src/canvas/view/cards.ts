// The cards of a board: the listed entries with their places and sizes, and
// where entries without a place go. Pure functions over the document.
import type { Row } from '../../main/types';
import { PAINT_EXTS } from '../../viewers/extensions';
import { itemTable } from '../model/document';
import { gridCellFor, gridPlaces } from '../model/layout';
import {
  type Box, type CanvasDocument, type CanvasItem, CANVAS_FILE_NAME, FILE_CARD, MIN_OPEN_FOLDER, defaultCardSize, itemKey,
} from '../model/types';

export interface CardInfo {
  row: Row;
  key: string;
  /** Index of the entry in the host's rows. */
  index: number;
  box: Box;
  live: boolean;
  open: boolean;
}

/** Natural picture sizes of image cards, by item key. */
export type NaturalSizes = ReadonlyMap<string, { w: number; h: number }>;

/** The entries a board shows: not the parent entry, not the document itself. */
export const isCardRow = (r: Row) => !r.isUp && r.name.toLowerCase() !== CANVAS_FILE_NAME;

/**
 * The size of a card without a stored size: the default by kind, or for an
 * image whose natural size is known 160 wide (landscape, plus the name strip)
 * or 178 high (portrait).
 */
export function unsizedCard(row: Row, natural?: { w: number; h: number }): { w: number; h: number } {
  if (row.isDir || !natural || natural.w <= 0 || natural.h <= 0) return defaultCardSize(row.isDir);
  const ratio = natural.w / natural.h;
  if (ratio >= 1) return { w: FILE_CARD.w, h: FILE_CARD.w / ratio + FILE_CARD.strip };
  return { w: FILE_CARD.w * ratio, h: FILE_CARD.h };
}

export function cardBox(row: Row, item: CanvasItem, natural?: { w: number; h: number }): Box {
  const size = unsizedCard(row, natural);
  let w = item.w ?? size.w;
  let h = item.h ?? size.h;
  if (item.open) {
    w = Math.max(w, MIN_OPEN_FOLDER.w);
    h = Math.max(h, MIN_OPEN_FOLDER.h);
  }
  return { x: item.x, y: item.y, w, h };
}

/** The cards of the listed rows that have a place (all of them once `withPlaces` ran). */
export function cardsOf(rows: readonly Row[], items: CanvasDocument['items'], natural: NaturalSizes): CardInfo[] {
  const out: CardInfo[] = [];
  rows.forEach((row, index) => {
    if (!isCardRow(row)) return;
    const key = itemKey(row.name);
    const item = Object.hasOwn(items, key) ? items[key] : undefined;
    if (!item) return;
    out.push({ row, key, index, box: cardBox(row, item, natural.get(key)), live: !!item.live, open: !!item.open });
  });
  return out;
}

/**
 * The items with a place for every listed entry that has none: in the rows'
 * order on the grid, below the placed cards. On opening a folder the placed
 * cards count 178 high when they store no height; later each by its kind.
 * Answers the same table when nothing was missing.
 */
export function withPlaces(rows: readonly Row[], items: CanvasDocument['items'], opening: boolean): CanvasDocument['items'] {
  const listed = rows.filter(isCardRow);
  const missing = listed.filter((r) => !Object.hasOwn(items, itemKey(r.name)));
  if (missing.length === 0) return items;
  const kinds = new Map(listed.map((r) => [itemKey(r.name), r.isDir]));
  const placed: Box[] = [];
  for (const [key, item] of Object.entries(items)) {
    const isDir = kinds.get(key);
    if (isDir === undefined) continue;
    const h = item.h ?? (opening ? FILE_CARD.h : defaultCardSize(isDir).h);
    placed.push({ x: item.x, y: item.y, w: item.w ?? defaultCardSize(isDir).w, h });
  }
  const keys = [...new Set(missing.map((r) => itemKey(r.name)))];
  const places = gridPlaces(keys, placed, gridCellFor(missing.map((r) => defaultCardSize(r.isDir))));
  const out = itemTable();
  for (const [k, v] of Object.entries(items)) out[k] = v;
  for (const [k, p] of places) out[k] = { x: p.x, y: p.y };
  return out;
}

/**
 * The board scale a card is given: live and expanded cards, and cards whose
 * tile takes a finer picture when shown larger (paint documents), follow the
 * zoom; the others keep 1 and need not re-render on zoom. A card's tile is
 * told its width times this scale, its width on screen.
 */
export function cardScale(row: Row, expanded: boolean, scale: number): number {
  return expanded || (!row.isDir && PAINT_EXTS.has(row.ext.toLowerCase())) ? scale : 1;
}
