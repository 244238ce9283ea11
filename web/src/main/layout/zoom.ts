// Interface zoom and the split between the two panels.

export const ZOOM_STEPS = [0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3];

export function clampZoom(z: number): number {
  if (!Number.isFinite(z)) return 1;
  return Math.round(Math.max(0.5, Math.min(3, z)) * 100) / 100;
}

export function zoomIn(z: number): number {
  return ZOOM_STEPS.find((s) => s > z + 0.001) ?? 3;
}

export function zoomOut(z: number): number {
  return [...ZOOM_STEPS].reverse().find((s) => s < z - 0.001) ?? 0.5;
}

export function clampSplit(r: number): number {
  return Math.max(0.2, Math.min(0.8, r));
}

/** A stored split outside [0.2, 0.8] or not a number reads as 0.5. */
export function parseSplit(raw: string | null): number {
  const n = raw === null || raw === '' ? NaN : Number(raw);
  return Number.isFinite(n) && n >= 0.2 && n <= 0.8 ? n : 0.5;
}

/** Combined progress of running jobs in percent, for the split handle. */
export function jobProgress(jobs: { done: number; total: number }[]): number {
  const done = jobs.reduce((s, j) => s + j.done, 0);
  const total = jobs.reduce((s, j) => s + j.total, 0);
  return total === 0 ? 0 : Math.min(100, (done / total) * 100);
}
