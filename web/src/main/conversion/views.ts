// The dialogs of picture and video conversion: the overlays they open as and
// the views that show them, each loaded on first use.
import { overlayView } from '../ops/overlays/lazyOverlay';
import type { Row } from '../types';

export type ConversionOverlay =
  | { kind: 'video-convert'; rows: Row[] }
  | { kind: 'image-convert'; rows: Row[] };

export const CONVERSION_VIEWS = {
  'video-convert': overlayView(() => import('./views/videoConvert')),
  'image-convert': overlayView(() => import('./views/imageConvert')),
};
