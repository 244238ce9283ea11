// Which part of the board a picture shows, and at what size.
import { type Box, type CanvasDrawing, type CanvasEdge, type CanvasGroup, type CanvasNote, boundingBox, overlaps } from '../model';
import { type ExportBoard, type ExportCard, endpointBox } from './board';

export interface PictureScene {
  /** The content's box in board pixels (before the margin). */
  box: Box;
  cards: ExportCard[];
  groups: CanvasGroup[];
  notes: CanvasNote[];
  edges: CanvasEdge[];
  draws: CanvasDrawing[];
}

const MARGIN = 20;
const MAX_SIDE = 4096;

/**
 * The selection's picture shows the box of the selected cards and groups
 * (everything when none is selected); the snapshot always everything. Null
 * when there is nothing to show.
 */
export function pictureScene(b: ExportBoard, selectionOnly: boolean): PictureScene | null {
  const selected: Box[] = selectionOnly
    ? [...b.cards.filter((c) => b.selectedKeys.has(c.key)).map((c) => c.box), ...b.groups.filter((g) => b.selectedGroups.has(g.id))]
    : [];
  const everything: Box[] = [...b.cards.map((c) => c.box), ...b.groups, ...b.notes, ...b.draws];
  const box = boundingBox(selected.length > 0 ? selected : everything);
  if (!box) return null;
  const inside = (x: Box) => overlaps(x, box);
  return {
    box,
    cards: b.cards.filter((c) => inside(c.box)),
    groups: b.groups.filter(inside),
    notes: b.notes.filter(inside),
    draws: b.draws.filter(inside),
    edges: b.edges.filter((e) => [e.from, e.to].some((ref) => {
      const end = endpointBox(b, ref);
      return end !== null && inside(end);
    }) && endpointBox(b, e.from) !== null && endpointBox(b, e.to) !== null),
  };
}

/** The picture's scale and pixel size: the box plus 20 px around, at 2×, the longer side at most 4,096 px. */
export function pictureSize(box: Box): { scale: number; width: number; height: number } {
  const w = box.w + MARGIN * 2;
  const h = box.h + MARGIN * 2;
  const scale = Math.max(0.05, Math.min(2, MAX_SIDE / Math.max(w, h)));
  return { scale, width: Math.max(1, Math.round(w * scale)), height: Math.max(1, Math.round(h * scale)) };
}

export const PICTURE_MARGIN = MARGIN;
