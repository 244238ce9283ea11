// Document attributes through which settings switch motion, contrast,
// selection and cursor styles and the canvas look.

import type { Settings } from '../settings/settings';

type Look = Pick<Settings, 'reduceMotion' | 'highContrast' | 'selStyle' | 'cursorStyle' | 'canvasTileBorder'
  | 'canvasLabelBg' | 'canvasLabelHover' | 'canvasTileRound' | 'canvasGroupRound' | 'canvasGroupBorder'
  | 'canvasGroupLabelBg' | 'canvasSnap' | 'canvasSnapStep' | 'canvasPackGap' | 'canvasEdgeStyle' | 'canvasTileBorderWidth'>;

const onOff = (b: boolean) => (b ? 'on' : 'off');

function setOrRemove(root: HTMLElement, key: string, value: string | null): void {
  if (value === null) delete root.dataset[key];
  else root.dataset[key] = value;
}

export function applyMotionAndContrast(s: Pick<Look, 'reduceMotion' | 'highContrast'>, root = document.documentElement): void {
  setOrRemove(root, 'motion', s.reduceMotion === 'on' ? 'reduce' : s.reduceMotion === 'off' ? 'full' : null);
  setOrRemove(root, 'contrast', s.highContrast === 'on' ? 'more' : s.highContrast === 'off' ? 'normal' : null);
}

export function applySelectionStyles(s: Pick<Look, 'selStyle' | 'cursorStyle'>, root = document.documentElement): void {
  root.dataset.selStyle = s.selStyle;
  root.dataset.cursorStyle = s.cursorStyle;
}

export function applyCanvasLook(s: Look, root = document.documentElement): void {
  root.dataset.canvasBorder = s.canvasTileBorder;
  root.dataset.canvasLabelBg = s.canvasLabelBg;
  root.dataset.canvasLabelHover = onOff(s.canvasLabelHover);
  root.dataset.canvasTileRound = onOff(s.canvasTileRound);
  root.dataset.canvasGroupRound = onOff(s.canvasGroupRound);
  root.dataset.canvasGroupBorder = s.canvasGroupBorder;
  root.dataset.canvasGroupLabelBg = s.canvasGroupLabelBg;
  root.dataset.canvasSnap = onOff(s.canvasSnap);
  root.dataset.canvasSnapStep = s.canvasSnapStep;
  root.dataset.canvasPackGap = s.canvasPackGap;
  root.dataset.canvasEdgeStyle = s.canvasEdgeStyle;
  root.style.setProperty('--canvas-border-w', `${s.canvasTileBorderWidth}px`);
}

export function applyAppearance(s: Look, root = document.documentElement): void {
  applyMotionAndContrast(s, root);
  applySelectionStyles(s, root);
  applyCanvasLook(s, root);
}
