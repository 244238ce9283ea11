// The icon of an entry: the system's icon from the icon cache when app icons
// are on and the system has one, else the page's own outline glyph in the
// colour of the entry's kind (folders, archives, pictures, code, programs,
// other files, the parent entry).
import { useSyncExternalStore } from 'react';
import { iconCache } from '../../caches/icons';
import { kindOfExt } from '../../fileKinds';

export type GlyphKind = 'folder' | 'archive' | 'image' | 'code' | 'program' | 'file' | 'up';

/** What an entry is drawn as; `archiveExts` adds the extensions of installed packers. */
export function glyphKind(entry: { isDir: boolean; isUp?: boolean; ext: string }, archiveExts?: ReadonlySet<string>): GlyphKind {
  if (entry.isUp) return 'up';
  if (entry.isDir) return 'folder';
  if (archiveExts?.has(entry.ext.toLowerCase())) return 'archive';
  return kindOfExt(entry.ext)?.glyph ?? 'file';
}

export const GLYPH_COLOURS: Record<GlyphKind, string> = {
  folder: 'var(--accent)',
  archive: '#e0b060',
  image: '#7ec9a8',
  code: '#8ab8e8',
  program: '#b8a0d8',
  file: 'var(--dim)',
  up: 'var(--dim)',
};

const SHEET = 'M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z M14 3v5h5';
/** Outline paths on a 24-unit square. */
const PATHS: Record<GlyphKind, string> = {
  folder: 'M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z',
  archive: `${SHEET} M10 3v2 M12 5v2 M10 7v2 M12 9v2 M10 13h4v4h-4z`,
  image: 'M5 4h14a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z M21 15l-5-5-11 10 M8.5 8.5h.01',
  code: `${SHEET} M10 12l-2 2.5 2 2.5 M14 12l2 2.5-2 2.5`,
  program: 'M4 4h16a1 1 0 0 1 1 1v14a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z M3 8h18 M7 12l3 2.5-3 2.5 M12 17h4',
  file: SHEET,
  up: 'M9 14l-4-4 4-4 M5 10h10a4 4 0 0 1 4 4v5',
};

export function Glyph({ kind, size = 16 }: { kind: GlyphKind; size?: number }) {
  return (
    <svg className={`glyph glyph-${kind}`} data-glyph={kind} width={size} height={size} viewBox="0 0 24 24" fill="none"
      stroke={GLYPH_COLOURS[kind]} strokeWidth={1.8} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d={PATHS[kind]} />
    </svg>
  );
}

const subscribe = (listener: () => void) => iconCache.subscribe(listener);
const version = () => iconCache.version();

/** The system icon when app icons are on and one exists, else the built-in glyph. */
export function FileIcon({ entry, size = 16, archiveExts }: {
  entry: { isDir: boolean; isUp?: boolean; ext: string; path: string };
  size?: number;
  archiveExts?: ReadonlySet<string>;
}) {
  useSyncExternalStore(subscribe, version);
  const system = entry.isUp ? undefined : iconCache.lookup(entry.isDir, entry.ext, entry.path, size > 16);
  if (system) return <img className="sys-icon" src={system} width={size} height={size} alt="" draggable={false} />;
  return <Glyph kind={glyphKind(entry, archiveExts)} size={size} />;
}
