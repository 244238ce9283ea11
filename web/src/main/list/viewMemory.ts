// View modes of a panel: the cycle order.
import type { ViewMode } from '../types';

export const VIEW_MODES: ViewMode[] = ['detail', 'brief', 'thumbs', 'canvas'];

export function nextViewMode(m: ViewMode): ViewMode {
  return VIEW_MODES[(VIEW_MODES.indexOf(m) + 1) % VIEW_MODES.length];
}
