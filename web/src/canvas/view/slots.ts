// The pieces of the board drawn by the live-card, folder and drawing modules.
import type { ComponentType, RefObject } from 'react';
import type { BoardContent, CanvasDrawing, Viewport } from '../model/types';
import type { CardSlots } from './Card';

export interface DrawingLayerProps {
  drawings: CanvasDrawing[];
  selectedId: string | null;
  setSelected(id: string | null): void;
  /** A change of the board: an undo snapshot is taken and the board marked dirty. */
  change(f: (c: BoardContent) => BoardContent): void;
  view(): Viewport;
  zoomFactor(): number;
  penActive: boolean;
  setPenActive(on: boolean): void;
  boardEl: RefObject<HTMLDivElement | null>;
}

export const boardSlots: CardSlots & { DrawingLayer?: ComponentType<DrawingLayerProps> } = {
  hasLive: () => false,
};
