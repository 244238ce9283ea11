// In a window being measured (a bench, or a back end that writes its trace):
// how long the thumbnail view took from showing a folder's tiles until every
// file tile on screen held its picture (an image, a video frame or a text
// tile), and which did not within a minute. The time is the performance mark
// "bm:tiles:drawnMs"; a tracing back end gets it with the counts.
import { tracePageStep } from '../../shell/trace';
import { record } from '../../shell/timings';

const GIVE_UP_MS = 60_000;
const POLL_MS = 20;

function measuring(): boolean {
  return typeof window !== 'undefined' && (window.__bmTrace === true || window.__bmMeasure === true);
}

const loaded = (img: HTMLImageElement) => img.complete && img.naturalWidth > 0;

/** True when the tile shows a picture rather than its icon (a text tile: with every picture it holds loaded). */
export function tileHasPicture(tile: Element): boolean {
  const box = tile.querySelector('.tile-box');
  if (!box) return false;
  const text = box.querySelector('.tile-text');
  if (text) return (Array.from(text.querySelectorAll('img')) as HTMLImageElement[]).every(loaded);
  const img = box.querySelector('img:not(.sys-icon)') as HTMLImageElement | null;
  if (img && loaded(img)) return true;
  const video = box.querySelector('video');
  return !!video && video.readyState >= 2;
}

export interface TileCount { tiles: number; pictures: number; missing: string[]; drawn: string[] }

const nameOf = (tile: Element) => tile.querySelector('.tile-name')?.textContent ?? '';

export function countTiles(root: Element): TileCount {
  const tiles = Array.from(root.querySelectorAll('.tile[data-ext]'));
  const missing = tiles.filter((t) => !tileHasPicture(t)).map(nameOf);
  const drawn = tiles.map(nameOf).filter((n) => !missing.includes(n));
  return { tiles: tiles.length, pictures: tiles.length - missing.length, missing, drawn };
}

/** Watches the tiles under `root` for `folder`; answers the function that stops watching. */
export function watchTileDrawing(root: HTMLElement | null, folder: string): () => void {
  if (!root || !measuring() || folder === '') return () => {};
  const started = performance.now();
  const since = () => Math.round(performance.now() - started);
  // When each tile first held its picture, for people reading the trace.
  const firstDrawn = new Map<string, number>();
  const report = ({ drawn: _, ...count }: TileCount) => {
    const ms = Math.round((performance.now() - started) * 10) / 10;
    record('tiles:drawnMs', ms);
    record('tiles:pictures', count.pictures);
    tracePageStep('page-timing', () => ({ tiles: { folder, ms, ...count, each: Object.fromEntries(firstDrawn) } }));
  };
  const timer = setInterval(() => {
    const count = countTiles(root);
    for (const name of count.drawn) if (!firstDrawn.has(name)) firstDrawn.set(name, since());
    const done = count.tiles > 0 && count.missing.length === 0;
    if (!done && performance.now() - started < GIVE_UP_MS) return;
    clearInterval(timer);
    report(count);
  }, POLL_MS);
  return () => clearInterval(timer);
}
