// The board's settings as the theme code publishes them on the document root.
import { edgeStyleOf } from '../model/connectors';
import { packGapOf, snapStepOf } from '../model/snap';
import type { EdgeStyle } from '../model/types';

export interface BoardSettings {
  snap: boolean;
  step: number;
  gap: number;
  edgeStyle: EdgeStyle;
}

export function boardSettings(root: HTMLElement = document.documentElement): BoardSettings {
  const d = root.dataset;
  return {
    snap: d.canvasSnap !== 'off',
    step: snapStepOf(d.canvasSnapStep),
    gap: packGapOf(d.canvasPackGap),
    edgeStyle: edgeStyleOf(d.canvasEdgeStyle),
  };
}

/** The Shift-nudge: the grid step, or 10 pixels when snapping is off or the step is 0. */
export const bigNudge = (s: BoardSettings) => (s.snap && s.step > 0 ? s.step : 10);
