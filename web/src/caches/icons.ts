// System icons of files and folders, asked of the back end once per key and
// announced to subscribers at most once per 16 ms.

import { api } from '../api/api';

export type Icon = string | null;

const LIMIT = 4000;
const FLUSH_MS = 16;
const PER_FILE_EXTS = new Set(['exe', 'lnk', 'ico', 'cur', 'ani', 'scr', 'msc', 'appref-ms', 'url']);
const EVICTABLE = ['p:', 'o:', 'fp:'];

const isDrivePath = (p: string) => /^[A-Za-z]:[\\/]/.test(p);
const sizeSuffix = (large: boolean) => (large ? '@l' : '@s');
const pathKeyPart = (p: string) => p.replace(/[\\/]+$/, '').toLowerCase();

type Ask = () => Promise<Icon>;

export class IconCache {
  private entries = new Map<string, Icon>();
  private inFlight = new Set<string>();
  private stale = new Set<string>();
  private listeners = new Set<() => void>();
  private flushTimer: ReturnType<typeof setTimeout> | null = null;
  private ver = 0;
  private appIcons = true;
  private overlays = false;

  constructor(private readonly backend = api) {}

  version(): number {
    return this.ver;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  setAppIcons(on: boolean): void {
    if (this.appIcons === on) return;
    this.appIcons = on;
    this.announce();
  }

  appIconsOn(): boolean {
    return this.appIcons;
  }

  setOverlayIcons(on: boolean): void {
    if (this.overlays === on) return;
    this.overlays = on;
    this.announce();
  }

  /** The icon of an item, or undefined while none is known (the caller draws its simple icon). */
  lookup(isDir: boolean, ext: string, path: string, large: boolean, ownFolderIcon = false): Icon | undefined {
    if (!this.appIcons) return undefined;
    const size = sizeSuffix(large);
    const drive = isDrivePath(path);
    if (this.overlays && drive) {
      return this.cachedOrAsk(`o:${pathKeyPart(path)}${size}`,
        () => this.backend.shellIcon(path, large, false, true));
    }
    if (isDir && ownFolderIcon && drive) {
      const own = this.cachedOrAsk(`fp:${pathKeyPart(path)}${size}`, () => this.backend.folderIcon(path, large));
      if (own !== undefined && own !== null) return own;
      if (own === undefined) return undefined;
    }
    return this.cachedOrAsk(...this.genericKey(isDir, ext, path, large));
  }

  private genericKey(isDir: boolean, ext: string, path: string, large: boolean): [string, Ask] {
    const size = sizeSuffix(large);
    if (isDir) return [`d${size}`, () => this.backend.shellIcon('x\\', large, true, false)];
    const x = ext.toLowerCase();
    if (PER_FILE_EXTS.has(x) && isDrivePath(path)) {
      return [`p:${path.toLowerCase()}${size}`, () => this.backend.shellIcon(path, large, false, false)];
    }
    return [`e:${x}${size}`, () => this.backend.shellIcon(x ? `x.${x}` : 'x._', large, true, false)];
  }

  private cachedOrAsk(key: string, ask: Ask): Icon | undefined {
    if (this.entries.has(key)) {
      if (this.stale.has(key) && !this.inFlight.has(key)) void this.ask(key, ask);
      return this.entries.get(key);
    }
    void this.ask(key, ask);
    return undefined;
  }

  private async ask(key: string, ask: Ask): Promise<void> {
    if (this.inFlight.has(key)) return;
    this.inFlight.add(key);
    let icon: Icon = null;
    try {
      icon = (await ask()) || null;
    } catch {
      icon = null;
    }
    this.store(key, icon);
    this.inFlight.delete(key);
    this.stale.delete(key);
    this.announce();
  }

  private store(key: string, icon: Icon): void {
    this.entries.delete(key);
    this.entries.set(key, icon);
    if (this.entries.size <= LIMIT) return;
    for (const k of this.entries.keys()) {
      if (this.entries.size <= LIMIT) break;
      if (EVICTABLE.some((p) => k.startsWith(p))) this.entries.delete(k);
    }
  }

  /** Marks a path's per-file, folder and overlay icons stale, or all of them without a path. */
  invalidate(path?: string): void {
    const prefixes = path === undefined ? EVICTABLE
      : [`p:${path.toLowerCase()}`, `fp:${pathKeyPart(path)}`, `o:${pathKeyPart(path)}`];
    for (const k of this.entries.keys()) {
      const hit = path === undefined
        ? prefixes.some((p) => k.startsWith(p))
        : prefixes.some((p) => k === `${p}@l` || k === `${p}@s`);
      if (hit) this.stale.add(k);
    }
  }

  private announce(): void {
    this.ver++;
    if (this.flushTimer !== null) return;
    this.flushTimer = setTimeout(() => {
      this.flushTimer = null;
      for (const l of [...this.listeners]) l();
    }, FLUSH_MS);
  }

  size(): number {
    return this.entries.size;
  }
}

export const iconCache = new IconCache();
