// The per-folder board document `.brindlemoss.vcanvas` and the shapes the
// board works with. Pure data: no React, no back end.

export type Side = 'top' | 'right' | 'bottom' | 'left';
export type EdgeStyle = 'curve' | 'straight' | 'step';

export const SIDES: readonly Side[] = ['top', 'right', 'bottom', 'left'];

/** Where a card of one folder entry sits; keyed in the document by the lower-cased name. */
export interface CanvasItem {
  x: number;
  y: number;
  /** A custom card size; absent = the default size of the entry's kind. */
  w?: number;
  h?: number;
  /** The card shows an inline preview (written only as true). */
  live?: true;
  /** A folder card expanded into a miniature board (written only as true). */
  open?: true;
}

export interface CanvasGroup {
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
  label: string;
  color?: string;
}

export interface CanvasNote {
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
  text: string;
  color?: string;
}

/** `file:` + lower-cased entry name, or `obj:` + the id of a group or note. */
export type EndpointRef = string;

export interface CanvasEdge {
  id: string;
  from: EndpointRef;
  to: EndpointRef;
  fromSide: Side;
  toSide: Side;
  /** Present only when not empty. */
  label?: string;
}

export interface CanvasStroke {
  color: string;
  /** Pen width in board pixels. */
  size: number;
  /** Three numbers per point: x, y relative to the drawing's corner, pressure 0 … 1. */
  pts: number[];
}

export interface CanvasDrawing {
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
  strokes: CanvasStroke[];
}

export interface Viewport {
  scale: number;
  ox: number;
  oy: number;
}

export interface CanvasDocument {
  version: 1;
  viewport?: Viewport;
  items: Record<string, CanvasItem>;
  groups: CanvasGroup[];
  notes: CanvasNote[];
  edges: CanvasEdge[];
  draws: CanvasDrawing[];
}

/** What an undo snapshot keeps: everything but the viewport. */
export type BoardContent = Omit<CanvasDocument, 'version' | 'viewport'>;

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Point {
  x: number;
  y: number;
}

// Card sizes and board constants.
export const FILE_CARD = { w: 160, h: 178, strip: 18 } as const;
export const FOLDER_CARD = { w: 200, h: 140, strip: 20 } as const;
export const MIN_CARD = { w: 60, h: 50 } as const;
export const MIN_GROUP = { w: 100, h: 80 } as const;
export const MIN_NOTE = { w: 100, h: 60 } as const;
export const MIN_OPEN_FOLDER = { w: 360, h: 300 } as const;
export const GRID_CELL = 176;
export const GRID_GAP_ABOVE = 32;
export const SAVE_DELAY_MS = 500;
export const UNDO_DEPTH = 100;
export const SNAP_DISTANCE_PX = 6;
export const DRAG_THRESHOLD_PX = 5;
export const ZOOM_MIN = 0.05;
export const ZOOM_MAX = 8;

export const CANVAS_FILE_NAME = '.brindlemoss.vcanvas';

export const PALETTE = ['#ffa178', '#ff8a8a', '#ffd166', '#8fd9a8', '#7fb8ff', '#c3a6ff', '#ff9ed2'] as const;

/** The default width and height of a card: folders 200 × 140, files 160 × 178. */
export function defaultCardSize(isDir: boolean): { w: number; h: number } {
  return isDir ? { w: FOLDER_CARD.w, h: FOLDER_CARD.h } : { w: FILE_CARD.w, h: FILE_CARD.h };
}

export function emptyDocument(): CanvasDocument {
  return { version: 1, items: {}, groups: [], notes: [], edges: [], draws: [] };
}

/** The key of an entry in `items` and in `file:` endpoints. */
export function itemKey(name: string): string {
  return name.toLowerCase();
}

export const fileRef = (name: string): EndpointRef => `file:${itemKey(name)}`;
export const objRef = (id: string): EndpointRef => `obj:${id}`;

/** Two-decimal rounding used for stored drawings and connector paths. */
export function round2(v: number): number {
  return Math.round(v * 100) / 100;
}
