// The composite picture of a Photoshop document, read in the page with
// ag-psd (layer pixels and the embedded thumbnail skipped), scaled down to fit.
import { readPsd } from 'ag-psd';

export interface Rendered { dataUrl: string; w: number; h: number }

export class NoComposite extends Error {}

/** Reads the document's composite; null when it holds none. */
export function composite(bytes: ArrayBuffer): HTMLCanvasElement | null {
  const psd = readPsd(bytes, { skipLayerImageData: true, skipThumbnail: true });
  return psd.canvas ?? null;
}

/** `source` fitted into `max` pixels on its longer side (never enlarged). */
export function fitted(source: HTMLCanvasElement, max: number): HTMLCanvasElement {
  const scale = Math.min(1, max / Math.max(source.width, source.height));
  if (scale === 1) return source;
  const out = document.createElement('canvas');
  out.width = Math.max(1, Math.round(source.width * scale));
  out.height = Math.max(1, Math.round(source.height * scale));
  const ctx = out.getContext('2d')!;
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(source, 0, 0, out.width, out.height);
  return out;
}

/** True when some pixel of a 64-pixel sample is not opaque (or no sample could be taken). */
export function seeThrough(canvas: HTMLCanvasElement): boolean {
  try {
    const ctx = canvas.getContext('2d');
    if (!ctx) return true;
    for (let i = 0; i < 64; i++) {
      const x = Math.floor(((i % 8) + 0.5) * (canvas.width / 8));
      const y = Math.floor((Math.floor(i / 8) + 0.5) * (canvas.height / 8));
      if (ctx.getImageData(x, y, 1, 1).data[3] < 250) return true;
    }
    return false;
  } catch {
    return true;
  }
}

/** The document's composite fitted into `max` pixels; `full`: JPEG unless it is see-through. */
export function renderComposite(bytes: ArrayBuffer, max: number, full: boolean): Rendered {
  const source = composite(bytes);
  if (!source) throw new NoComposite('no composite');
  const out = fitted(source, max);
  const jpeg = full && !seeThrough(out);
  return { dataUrl: jpeg ? out.toDataURL('image/jpeg', 0.85) : out.toDataURL('image/png'), w: source.width, h: source.height };
}
