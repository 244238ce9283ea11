// The theme gallery: the carried entries, the remote index (cached for a
// day under `vq-theme-gallery`) and the CSS of one entry.
import { api } from '../api/api';
import { getJson, isPlainObject, setJson } from '../settings/storage';
import { type GalleryEntry, LOCAL_GALLERY, localThemeCss } from './localThemes';

export const GALLERY_CACHE_KEY = 'vq-theme-gallery';
export const GALLERY_FRESH_MS = 86_400_000;

export interface GalleryCache { at: number; themes: GalleryEntry[] }

/** The carried entries whose CSS the front end has. */
export const localEntries = (): GalleryEntry[] => LOCAL_GALLERY.filter((e) => localThemeCss(e.file) !== null);

export function readGalleryCache(): GalleryCache | null {
  const v = getJson(GALLERY_CACHE_KEY);
  if (!isPlainObject(v) || !Array.isArray(v.themes)) return null;
  return { at: typeof v.at === 'number' ? v.at : 0, themes: v.themes as GalleryEntry[] };
}

const isText = (v: unknown): v is string => typeof v === 'string';

/** The acceptable remote entries of an index text; throws when it does not parse. */
export function acceptRemote(text: string, localSlugs: ReadonlySet<string>): GalleryEntry[] {
  const parsed = JSON.parse(text) as unknown;
  const list = Array.isArray(parsed) ? parsed : isPlainObject(parsed) && Array.isArray(parsed.themes) ? parsed.themes : null;
  if (!list) throw new Error('not a theme index');
  const out: GalleryEntry[] = [];
  for (const e of list as unknown[]) {
    if (!isPlainObject(e) || !isText(e.slug) || !isText(e.file) || localSlugs.has(e.slug)) continue;
    const swatch = isPlainObject(e.swatch) ? e.swatch : null;
    if (!swatch || !Array.isArray(swatch.light) || swatch.light.length === 0) continue;
    out.push({ ...(e as unknown as GalleryEntry), remote: true });
  }
  return out;
}

export interface GalleryDeps {
  fetchIndex(): Promise<string>;
  now(): number;
}

const defaultDeps: GalleryDeps = { fetchIndex: () => api.themeGalleryIndex(), now: () => Date.now() };

/** The full list: local entries, then the cached ones while fresh, else the fetched ones; failures fall back to the cache. */
export async function loadGallery(force: boolean, deps: GalleryDeps = defaultDeps): Promise<GalleryEntry[]> {
  const local = localEntries();
  const cache = readGalleryCache();
  if (!force && cache && deps.now() - cache.at < GALLERY_FRESH_MS) return [...local, ...cache.themes];
  try {
    const themes = acceptRemote(await deps.fetchIndex(), new Set(local.map((e) => e.slug)));
    setJson(GALLERY_CACHE_KEY, { at: deps.now(), themes });
    return [...local, ...themes];
  } catch {
    return [...local, ...(cache?.themes ?? [])];
  }
}

/** The CSS of an entry: the carried module when there is one, else the remote file. */
export async function galleryCss(entry: GalleryEntry): Promise<string> {
  return localThemeCss(entry.file) ?? api.themeGalleryCss(entry.file);
}

export const galleryThemeId = (slug: string) => `gal-${slug}`;

/** The maker's theme page for a language (opened in the browser). */
export const galleryWebPage = (lang: string) => `https://brindlemoss.app/${lang}/themes`;
