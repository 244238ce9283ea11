// Reduced images of large picture files, asked of the back end once per file
// version; small files and formats a thumbnail would not help are shown as they are.
// (Paint documents, PDF, models and the other kinds have makers of their own: `makers/`.)

import { api } from '../api/api';
import { kindOfExt } from '../fileKinds';
import { fileUrl } from '../shell';
import { clearAllCaches, registerCache } from './registry';

/** `src` null: the file has no picture to show (its icon stands in). */
export interface Thumb { src: string | null; w: number | null; h: number | null }

export const THUMB_MAX_DIM = 512;
export const DIRECT_BELOW_BYTES = 262_144;

export class ThumbCache {
  private memory = new Map<string, Thumb>();
  private pending = new Map<string, Promise<Thumb>>();
  private disk = true;

  constructor(private readonly backend = api, private readonly urlOf = fileUrl) {}

  setDiskThumbs(on: boolean): void {
    this.disk = on;
  }

  diskThumbsOn(): boolean {
    return this.disk;
  }

  clear(): void {
    this.memory.clear();
  }

  /** The thumbnail at once when known, else a promise of it. */
  get(path: string, ext: string, size: number, mtime: number): Thumb | Promise<Thumb> {
    const direct: Thumb = { src: this.urlOf(path), w: null, h: null };
    if (!this.disk || size < DIRECT_BELOW_BYTES || kindOfExt(ext)?.picture === 'as-is') return direct;
    const key = `${path}:${mtime}:${size}`;
    const known = this.memory.get(key);
    if (known) return known;
    const running = this.pending.get(key);
    if (running) return running;
    const request = this.fetchThumb(path, size, mtime, direct).then((t) => {
      this.memory.set(key, t);
      this.pending.delete(key);
      return t;
    });
    this.pending.set(key, request);
    return request;
  }

  private async fetchThumb(path: string, size: number, mtime: number, direct: Thumb): Promise<Thumb> {
    try {
      const a = await this.backend.thumbGet(path, mtime, size, THUMB_MAX_DIM);
      return { src: a?.src ? this.urlOf(a.src) : direct.src, w: a?.w ?? null, h: a?.h ?? null };
    } catch {
      return direct;
    }
  }
}

export const thumbCache = new ThumbCache();
registerCache(thumbCache);
