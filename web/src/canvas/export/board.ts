// What an export needs to know of the board at the moment it runs.
import type { Box, CanvasDrawing, CanvasEdge, CanvasGroup, CanvasNote, EdgeStyle } from '../model';

export interface ExportCard {
  /** Lower-cased name: the card's key and its `file:` endpoint. */
  key: string;
  name: string;
  path: string;
  isDir: boolean;
  box: Box;
}

export interface ExportBoard {
  dir: string;
  /** The cards of the listed entries, at their current places and sizes. */
  cards: ExportCard[];
  groups: CanvasGroup[];
  notes: CanvasNote[];
  edges: CanvasEdge[];
  draws: CanvasDrawing[];
  selectedKeys: ReadonlySet<string>;
  selectedGroups: ReadonlySet<string>;
  edgeStyle: EdgeStyle;
  /** The board's element, for the theme's colours. */
  boardEl?: HTMLElement | null;
}

/** The box an edge endpoint points at, or null when it is not on the board. */
export function endpointBox(b: Pick<ExportBoard, 'cards' | 'groups' | 'notes'>, ref: string): Box | null {
  if (ref.startsWith('file:')) return b.cards.find((c) => c.key === ref.slice(5))?.box ?? null;
  if (ref.startsWith('obj:')) {
    const id = ref.slice(4);
    return b.groups.find((g) => g.id === id) ?? b.notes.find((n) => n.id === id) ?? null;
  }
  return null;
}
