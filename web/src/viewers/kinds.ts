// How the viewer shows each kind of file: the table of file kinds
// (fileKinds.ts) names each kind's view, and this file makes the view's
// descriptor of a file; the quick preview's form of each view is here too.
import type { TextPreview } from '../api/records';
import { type ViewRoute, isDotEnvName, kindOfExt } from '../fileKinds';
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

const of = (file: NamedFile) => ({ path: file.path, name: file.name });
const plain = (kind: PlainKind) => (f: NamedFile): ViewerDescriptor => ({ ...of(f), kind });
const withExt = (kind: 'code' | 'model') => (f: NamedFile): ViewerDescriptor => ({ ...of(f), kind, ext: f.ext });

/** A canvas document opens the folder that holds it. */
function canvasOf(f: NamedFile): ViewerDescriptor {
  const folder = parentFolder(f.path) ?? f.path;
  return { kind: 'canvas', path: folder, name: lastName(folder) || folder };
}

/** The descriptor each view of the table of kinds makes of a file. */
const ROUTES: Record<ViewRoute, (f: NamedFile) => ViewerDescriptor> = {
  image: plain('image'),
  pdf: plain('pdf'),
  audio: (f) => ({ ...of(f), kind: 'media', media: 'audio' }),
  video: (f) => ({ ...of(f), kind: 'media', media: 'video' }),
  icns: plain('icns'),
  paint: plain('psd'),
  board: plain('pur'),
  hwp: plain('hwp'),
  docx: plain('docx'),
  pptx: plain('pptx'),
  canvas: canvasOf,
  html: plain('html'),
  font: plain('font'),
  markdown: plain('markdown'),
  excalidraw: plain('excalidraw'),
  model: withExt('model'),
  csv: plain('csv'),
  xlsx: plain('xlsx'),
  settings: (f) => ({ ...of(f), kind: 'edit', lang: 'ini' }),
  plain: (f) => ({ ...of(f), kind: 'edit', lang: 'text' }),
  code: withExt('code'),
};

/** Views a ".env" name overrides: the editor opens it as settings instead. */
const EDITOR_VIEWS: ReadonlySet<ViewRoute> = new Set(['plain', 'settings', 'code']);

/** The view of a file: its kind's, except that ".env" files of no other view open as settings. */
export function viewRouteOf(file: NamedFile): ViewRoute | undefined {
  const view = kindOfExt(file.ext)?.view;
  return isDotEnvName(file.name) && (view === undefined || EDITOR_VIEWS.has(view)) ? 'settings' : view;
}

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

/** The descriptor of a file: the user's override of its extension, else its kind's view; null for none. */
export function routeFile(file: NamedFile, override: OverrideKind | null): ViewerDescriptor | null {
  if (override) return OVERRIDE_ROUTES[override](file);
  const view = viewRouteOf(file);
  return view ? ROUTES[view](file) : null;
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
