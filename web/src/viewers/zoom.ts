// Zoom and rotation of the image view.

export type Zoom = 'fit' | number;

export const ZOOM_STEP = 1.25;
export const ZOOM_MIN = 0.1;
export const ZOOM_MAX = 8;

interface Size { w: number; h: number }

/** The scale at which the picture fits the body, never above 1; 1 while either size is unknown. */
export function fitFactor(natural: Size | null, body: Size | null): number {
  if (!natural || !body || natural.w <= 0 || natural.h <= 0) return 1;
  return Math.min(1, body.w / natural.w, body.h / natural.h);
}

/** One step in (1) or out (−1) from the current zoom (fit counts as the fit factor), kept within 10 %…800 %. */
export function zoomStep(zoom: Zoom, fit: number, dir: 1 | -1): number {
  const from = zoom === 'fit' ? fit : zoom;
  const next = dir > 0 ? from * ZOOM_STEP : from / ZOOM_STEP;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, next));
}

export function zoomLabel(zoom: Zoom, fitText: string): string {
  return zoom === 'fit' ? fitText : `${Math.round(zoom * 100)}%`;
}

/** The box a zoomed picture takes: sides swapped when turned by 90° or 270°. */
export function rotatedBox(natural: Size, zoom: number, rotation: number): Size {
  const sideways = rotation === 90 || rotation === 270;
  return { w: (sideways ? natural.h : natural.w) * zoom, h: (sideways ? natural.w : natural.h) * zoom };
}

/** The scale at which a page `w` wide fills the body's width less `margin` on each side, kept within 10 %…800 %. */
export function fitWidthScale(w: number, body: Size | null, margin: number): number {
  if (!body || w <= 0) return 1;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, (body.w - 2 * margin) / w));
}
