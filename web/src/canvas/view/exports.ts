// The board's picture and JSON Canvas exports, as the host's menu runs them.
import type { Box, CanvasDrawing, CanvasEdge, CanvasGroup, CanvasNote, EdgeStyle } from '../model/types';
import type { ActionResult } from './types';

export interface ExportBoard {
  dir: string;
  cards: { key: string; name: string; path: string; isDir: boolean; box: Box }[];
  groups: CanvasGroup[];
  notes: CanvasNote[];
  edges: CanvasEdge[];
  draws: CanvasDrawing[];
  selectedKeys: ReadonlySet<string>;
  selectedGroups: ReadonlySet<string>;
  edgeStyle: EdgeStyle;
  boardEl: HTMLElement | null;
}

export interface ExportActions {
  saveSelectionImage(): Promise<ActionResult>;
  copySelectionImage(): Promise<ActionResult>;
  exportCanvasPng(): Promise<ActionResult>;
  exportJsonCanvas(): Promise<ActionResult>;
}

export function boardExports(_get: () => ExportBoard): ExportActions {
  const pending = async (): Promise<ActionResult> => ({ ok: false, msg: 'export pending' });
  return { saveSelectionImage: pending, copySelectionImage: pending, exportCanvasPng: pending, exportJsonCanvas: pending };
}
