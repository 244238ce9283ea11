// The table of viewer kinds: which files each kind claims (rows in order, the
// first claim wins) and how the quick preview shows each kind. Routing and the
// quick preview read it; neither keeps a chain of conditions of its own.
import type { TextPreview } from '../api/records';
import {
  BATCH_EXTS, BOARD_EXTS, CANVAS_EXTS, CODE_EXTS, DRAWING_EXTS, FONT_EXTS, HWP_EXTS, IMAGE_EXTS, MARKDOWN_EXTS,
  MODEL_EXTS, PAINT_EXTS, PLAIN_TEXT_EXTS, POWERPOINT_EXTS, SETTINGS_EXTS, SHEET_EXTS, TABLE_EXTS, WEB_EXTS, WORD_EXTS,
  isDotEnvName, mediaKind,
} from './extensions';
import type { OverrideKind } from './overrides';

interface Base { path: string; name: string }
/** Kinds whose descriptor is the file alone. */
type PlainKind = 'image' | 'pdf' | 'icns' | 'psd' | 'pur' | 'hwp' | 'docx' | 'pptx' | 'canvas' | 'html' | 'font'
  | 'markdown' | 'excalidraw' | 'csv' | 'xlsx';
export type ViewerDescriptor = Base & (
  | { kind: PlainKind }
  | { kind: 'media'; media: 'audio' | 'video' }
  | { kind: 'code' | 'model'; ext: string }
  | { kind: 'edit'; lang: 'text' | 'ini' }
  | ({ kind: 'text' } & TextPreview)
);
export type ViewerKind = ViewerDescriptor['kind'];

/** A file as the rows see it: where it is, its name and its lower-cased extension. */
export interface NamedFile extends Base { ext: string }

/** One row of the routing table: the files it claims and the descriptor it makes of them. */
interface KindRow {
  claims(file: NamedFile): boolean;
  route(file: NamedFile): ViewerDescriptor;
}

const of = (file: NamedFile) => ({ path: file.path, name: file.name });
const plain = (kind: PlainKind, exts: ReadonlySet<string>): KindRow => ({
  claims: (f) => exts.has(f.ext),
  route: (f) => ({ ...of(f), kind }),
});
const withExt = (kind: 'code' | 'model', exts: ReadonlySet<string>): KindRow => ({
  claims: (f) => exts.has(f.ext),
  route: (f) => ({ ...of(f), kind, ext: f.ext }),
});
const only = (...exts: string[]) => new Set(exts);
const isEditable = (f: NamedFile) => PLAIN_TEXT_EXTS.has(f.ext) || BATCH_EXTS.has(f.ext) || isDotEnvName(f.name);

/** A canvas document opens the folder that holds it. */
function canvasOf(f: NamedFile): ViewerDescriptor {
  const folder = parentFolder(f.path) ?? f.path;
  return { kind: 'canvas', path: folder, name: lastName(folder) || folder };
}

/** The routing table, in order: the first row that claims a file shows it. */
export const KIND_ROWS: readonly KindRow[] = [
  plain('pdf', only('pdf')),
  plain('image', IMAGE_EXTS),
  { claims: (f) => mediaKind(f.ext) !== null, route: (f) => ({ ...of(f), kind: 'media', media: mediaKind(f.ext)! }) },
  plain('icns', only('icns')),
  plain('psd', PAINT_EXTS),
  plain('pur', BOARD_EXTS),
  plain('hwp', HWP_EXTS),
  plain('docx', WORD_EXTS),
  plain('pptx', POWERPOINT_EXTS),
  { claims: (f) => CANVAS_EXTS.has(f.ext), route: canvasOf },
  plain('html', WEB_EXTS),
  plain('font', FONT_EXTS),
  plain('markdown', MARKDOWN_EXTS),
  plain('excalidraw', DRAWING_EXTS),
  withExt('model', MODEL_EXTS),
  plain('csv', TABLE_EXTS),
  plain('xlsx', SHEET_EXTS),
  {
    claims: isEditable,
    route: (f) => ({ ...of(f), kind: 'edit', lang: SETTINGS_EXTS.has(f.ext) || isDotEnvName(f.name) ? 'ini' : 'text' }),
  },
  withExt('code', CODE_EXTS),
];

/** What a user's override of an extension makes of a file. */
const OVERRIDE_ROUTES: Record<OverrideKind, (f: NamedFile) => ViewerDescriptor> = {
  image: (f) => ({ ...of(f), kind: 'image' }),
  audio: (f) => ({ ...of(f), kind: 'media', media: 'audio' }),
  video: (f) => ({ ...of(f), kind: 'media', media: 'video' }),
  pdf: (f) => ({ ...of(f), kind: 'pdf' }),
  text: (f) => ({ ...of(f), kind: 'edit', lang: 'text' }),
  code: (f) => ({ ...of(f), kind: 'code', ext: f.ext }),
  markdown: (f) => ({ ...of(f), kind: 'markdown' }),
  csv: (f) => ({ ...of(f), kind: 'csv' }),
};

/** The descriptor of a file: the user's override of its extension, else the first row that claims it; null for none. */
export function routeFile(file: NamedFile, override: OverrideKind | null): ViewerDescriptor | null {
  if (override) return OVERRIDE_ROUTES[override](file);
  const row = KIND_ROWS.find((r) => r.claims(file));
  return row ? row.route(file) : null;
}

/**
 * How the quick preview shows each kind: the picture itself, the file's text,
 * rendered Markdown, or the shared viewer in its preview form.
 */
export type QuickForm = 'picture' | 'text' | 'markdown' | 'viewer';
export const QUICK_FORMS: Record<ViewerKind, QuickForm> = {
  image: 'picture',
  text: 'text', edit: 'text', code: 'text', markdown: 'markdown',
  media: 'viewer', pdf: 'viewer', csv: 'viewer', font: 'viewer', icns: 'viewer',
  hwp: 'viewer', docx: 'viewer', pptx: 'viewer', html: 'viewer', excalidraw: 'viewer', xlsx: 'viewer',
  psd: 'viewer', pur: 'viewer', canvas: 'viewer', model: 'viewer',
};

/** Parent folder in the path's own style; null when the path has none. */
export function parentFolder(path: string): string | null {
  if (path.startsWith('/')) {
    if (path === '/') return null;
    const trimmed = path.replace(/\/+$/, '') || '/';
    const cut = trimmed.lastIndexOf('/');
    return cut <= 0 ? '/' : trimmed.slice(0, cut);
  }
  const p = path.replace(/\\+$/, '');
  if (/^\\\\[^\\]+$/.test(p) || /^[A-Za-z]:$/.test(p)) return null;
  const cut = p.lastIndexOf('\\');
  if (cut < 0) return null;
  const parent = p.slice(0, cut);
  return /^[A-Za-z]:$/.test(parent) ? `${parent}\\` : parent || null;
}

export function lastName(path: string): string {
  const sep = path.startsWith('/') ? '/' : '\\';
  const parts = path.split(sep).filter(Boolean);
  return parts[parts.length - 1] ?? '';
}
