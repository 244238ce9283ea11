// What the parts of one board share: the marks the board keeps beside its
// document (selected groups and connector, the item being edited, the colour
// picker), the latest cards and selection for handlers made once, and the
// core handed to each part.
import type { Dispatch, SetStateAction } from 'react';
import type { Box } from '../model/types';
import type { CardInfo } from './cards';
import { EMPTY_SET } from './moves';
import type { Transient } from './pointer';
import type { CanvasViewProps } from './types';
import type { BoardDoc } from './useBoardDoc';
import type { BoardView } from './useBoardView';

export interface BoardUi {
  groups: ReadonlySet<string>;
  edge: string | null;
  drawing: string | null;
  editing: { kind: 'group' | 'edge'; id: string } | null;
  focusNote: string | null;
  colors: { id: string; anchor: DOMRect; color?: string } | null;
}

export const FRESH_UI: BoardUi = { groups: EMPTY_SET, edge: null, drawing: null, editing: null, focusNote: null, colors: null };

export type NaturalSizes = ReadonlyMap<string, { w: number; h: number }>;

/** The board as of the last render, for handlers made once. */
export interface BoardLatest {
  cards: CardInfo[];
  boxes: ReadonlyMap<string, Box>;
  sel: { cards: Set<string>; groups: ReadonlySet<string> };
  ui: BoardUi;
  natural: NaturalSizes;
}

export interface BoardCore {
  view: BoardView;
  doc: BoardDoc;
  props: { readonly current: CanvasViewProps };
  now: { readonly current: BoardLatest };
  setUi: Dispatch<SetStateAction<BoardUi>>;
  setTr: Dispatch<SetStateAction<Transient>>;
  /** Fits the view to the content once the board has its size. */
  requestFit(): void;
  focusBoard(): void;
}

/** The paths of the cards that show their file live. */
export const livePaths = (now: BoardLatest) => now.cards.filter((c) => c.live).map((c) => c.row.path);

/** The cards selected now. */
export const selectedCards = (now: BoardLatest) => now.cards.filter((c) => now.sel.cards.has(c.key));
