// Pictures that documents carry inside them (the preview of a SketchUp
// model), copied into the back end's thumbnail cache and asked for once per
// file version. A file without one answers null and shows its icon.

import { api } from '../api/api';
import { fileUrl } from '../shell';
import { registerCache } from './registry';

type Fetch = (path: string) => Promise<string | null>;

/** Extensions whose files carry a preview, and the back-end call that finds it. */
export const STORED_PREVIEWS = new Map<string, (backend: typeof api) => Fetch>([
  ['skp', (backend) => (path) => backend.skpThumb(path)],
]);

export function hasStoredPreview(ext: string): boolean {
  return STORED_PREVIEWS.has(ext.toLowerCase());
}

export class StoredPreviewCache {
  private memory = new Map<string, string | null>();
  private pending = new Map<string, Promise<string | null>>();

  constructor(private readonly backend = api, private readonly urlOf = fileUrl) {}

  clear(): void {
    this.memory.clear();
  }

  /** The picture's address (or null) at once when known, else a promise of it. */
  get(path: string, ext: string, size: number, mtime: number): string | null | Promise<string | null> {
    const fetcher = STORED_PREVIEWS.get(ext.toLowerCase());
    if (!fetcher) return null;
    const key = `${path}:${mtime}:${size}`;
    const known = this.memory.get(key);
    if (known !== undefined) return known;
    const running = this.pending.get(key);
    if (running) return running;
    const request = fetcher(this.backend)(path)
      .then((src) => (src ? this.urlOf(src) : null), () => null)
      .then((src) => {
        this.memory.set(key, src);
        this.pending.delete(key);
        return src;
      });
    this.pending.set(key, request);
    return request;
  }
}

export const storedPreviews = new StoredPreviewCache();
registerCache(storedPreviews);
