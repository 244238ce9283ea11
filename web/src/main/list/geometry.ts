// Geometry of the three list views: which rows are in the document, where
// each sits, and the steps the keyboard takes across the grid.

export const MARGIN_ROWS = 5;
export const BRIEF_COL_WIDTH = 200;
export const THUMB_GAP = 8;
export const THUMB_PAD = 8;
export const THUMB_LABEL = 18;

export interface Range {
  start: number;
  end: number; // exclusive
}
export interface GridInfo {
  cross: number;
  page: number;
}

const clampRange = (start: number, end: number, count: number): Range => ({
  start: Math.max(0, Math.min(start, count)),
  end: Math.max(0, Math.min(end, count)),
});

// Details: rows stacked at index × r.
export function detailRange(scrollTop: number, h: number, r: number, count: number): Range {
  return clampRange(Math.floor(scrollTop / r) - MARGIN_ROWS, Math.ceil((scrollTop + h) / r) + MARGIN_ROWS, count);
}

/** The most rows `detailRange` gives for a viewport of height `h`, wherever it is scrolled. */
export function detailCapacity(h: number, r: number): number {
  return Math.ceil(h / r) + 1 + 2 * MARGIN_ROWS;
}

export function detailGrid(h: number, r: number): GridInfo {
  return { cross: 0, page: Math.max(1, Math.floor(h / r) - 1) };
}

// Brief: columns of T rows, scrolled sideways.
export interface BriefLayout {
  perColumn: number;
  visibleColumns: number;
}

export function briefLayout(h: number, w: number, r: number): BriefLayout {
  return { perColumn: Math.max(1, Math.floor(h / r)), visibleColumns: Math.max(1, Math.floor(w / BRIEF_COL_WIDTH)) };
}

export function briefColumnRange(scrollLeft: number, w: number, perColumn: number, count: number): Range {
  const first = Math.floor(scrollLeft / BRIEF_COL_WIDTH) - 1;
  const last = Math.ceil((scrollLeft + w) / BRIEF_COL_WIDTH) + 1;
  return clampRange(first * perColumn, (last + 1) * perColumn, count);
}

/** The most rows `briefColumnRange` gives for a viewport of width `w`, wherever it is scrolled. */
export function briefCapacity(w: number, perColumn: number): number {
  return (Math.ceil(w / BRIEF_COL_WIDTH) + 4) * perColumn;
}

export function briefPosition(i: number, perColumn: number, r: number): { left: number; top: number } {
  return { left: Math.floor(i / perColumn) * BRIEF_COL_WIDTH, top: (i % perColumn) * r };
}

export function briefGrid(l: BriefLayout): GridInfo {
  return { cross: l.perColumn, page: l.perColumn * l.visibleColumns };
}

// Thumbnails: tiles of size s in lines of C.
export interface ThumbLayout {
  size: number;
  perLine: number;
  visibleLines: number;
  pitch: number; // vertical distance between lines
}

export function thumbLayout(w: number, h: number, s: number): ThumbLayout {
  return {
    size: s,
    perLine: Math.max(1, Math.floor((w - 2 * THUMB_PAD + THUMB_GAP) / (s + THUMB_GAP))),
    visibleLines: Math.max(1, Math.floor(h / (s + THUMB_LABEL + THUMB_GAP))),
    pitch: s + THUMB_LABEL + THUMB_GAP,
  };
}

export function thumbPosition(i: number, t: ThumbLayout): { left: number; top: number } {
  return {
    left: THUMB_PAD + (i % t.perLine) * (t.size + THUMB_GAP),
    top: THUMB_PAD + Math.floor(i / t.perLine) * t.pitch,
  };
}

export function thumbInnerHeight(count: number, t: ThumbLayout): number {
  const lines = Math.ceil(count / t.perLine);
  return 2 * THUMB_PAD + lines * t.pitch - THUMB_GAP;
}

export function thumbRange(scrollTop: number, h: number, t: ThumbLayout, count: number): Range {
  const first = Math.floor((scrollTop - THUMB_PAD) / t.pitch) - 1;
  const last = Math.ceil((scrollTop + h) / t.pitch) + 1;
  return clampRange(first * t.perLine, (last + 1) * t.perLine, count);
}

/** The most tiles `thumbRange` gives for a viewport of height `h`, wherever it is scrolled. */
export function thumbCapacity(h: number, t: ThumbLayout): number {
  return (Math.ceil((h + THUMB_PAD) / t.pitch) + 4) * t.perLine;
}

export function thumbGrid(t: ThumbLayout): GridInfo {
  return { cross: t.perLine, page: t.perLine * t.visibleLines };
}

export function thumbIconSize(s: number): number {
  return Math.max(20, Math.min(80, Math.round(s * 0.35)));
}

/**
 * `range` widened to `capacity` rows where the list has them, so that the
 * number of rows in the document stays the same while scrolling (a row added
 * or dropped lays out the whole list again).
 */
export function steadyRange(range: Range, capacity: number, count: number): Range {
  if (range.end - range.start >= capacity) return range;
  const end = Math.min(count, range.start + capacity);
  return { start: Math.max(0, end - capacity), end };
}

/**
 * The indexes of `range` in the order of their slots, a slot being the index
 * modulo `capacity` (at least the range's length). A row keeps its slot, and
 * so its element, while it stays in view; a row scrolling in takes over the
 * element of one that scrolled out, so scrolling neither makes, drops nor
 * moves elements. The document order then differs from the order on screen
 * once the view is scrolled; each row tells its own place.
 */
export function slotOrder(range: Range, capacity: number): { index: number; slot: number }[] {
  const size = range.end - range.start;
  if (size <= 0) return [];
  // An even count keeps every slot on rows of one parity, so striped rows keep their class.
  const slots = Math.max(capacity, size) + (Math.max(capacity, size) % 2);
  const first = range.start % slots;
  const out: { index: number; slot: number }[] = [];
  for (let slot = 0; slot < slots; slot++) {
    const index = range.start + ((slot - first + slots) % slots);
    if (index < range.end) out.push({ index, slot });
  }
  return out;
}

/** The least scroll that brings [start, end) into a viewport of `size` at `scroll`. */
export function scrollToShow(scroll: number, size: number, start: number, end: number): number {
  if (start < scroll) return Math.max(0, start);
  if (end > scroll + size) return Math.max(0, end - size);
  return scroll;
}

/** Cursor movement: one step, a cross step (left/right in grids) or a page. */
export function moveCursor(cursor: number, delta: number, count: number): number {
  if (count <= 0) return 0;
  return Math.max(0, Math.min(count - 1, cursor + delta));
}
