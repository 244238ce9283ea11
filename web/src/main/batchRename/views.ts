// The dialogs of renaming many names at once: the batch-rename sheet and the
// NFC sheet, the overlays they open as and their views, loaded on first use.
import { overlayView } from '../ops/overlays/lazyOverlay';
import type { Row, Side } from '../types';

export type BatchRenameOverlay =
  | { kind: 'rename'; side: Side; rows: Row[]; existing: string[] }
  | { kind: 'nfc'; folder: string };

export const BATCH_RENAME_VIEWS = {
  rename: overlayView(() => import('./views/rename')),
  nfc: overlayView(() => import('./views/nfc')),
};
