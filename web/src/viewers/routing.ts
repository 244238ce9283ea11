// Which viewer shows a file, decided by its extension alone.

import { api } from '../api/api';
import type { TextPreview } from '../api/records';
import {
  BATCH_EXTS, BOARD_EXTS, CANVAS_EXTS, CODE_EXTS, DRAWING_EXTS, FONT_EXTS, HWP_EXTS, IMAGE_EXTS, MARKDOWN_EXTS,
  MODEL_EXTS, PAINT_EXTS, PLAIN_TEXT_EXTS, POWERPOINT_EXTS, SETTINGS_EXTS, SHEET_EXTS, TABLE_EXTS, WEB_EXTS, WORD_EXTS,
  extOf, isDotEnvName, mediaKind,
} from './extensions';
import { overrideFor } from './overrides';

interface Base { path: string; name: string }
export type ViewerDescriptor = Base & (
  | { kind: 'image' | 'pdf' | 'icns' | 'psd' | 'pur' | 'hwp' | 'docx' | 'pptx' | 'canvas' | 'html' | 'font'
      | 'markdown' | 'excalidraw' | 'csv' | 'xlsx' }
  | { kind: 'media'; media: 'audio' | 'video' }
  | { kind: 'code' | 'model'; ext: string }
  | { kind: 'edit'; lang: 'text' | 'ini' }
  | ({ kind: 'text' } & TextPreview)
);
export type ViewerKind = ViewerDescriptor['kind'];

/** Bytes read for files of no known kind. */
export const TEXT_FALLBACK_BYTES = 524_288;

/** Descriptors decided without touching the file; null sends the file to the text fallback. */
export function routeByName(path: string, name: string): ViewerDescriptor | null {
  const x = extOf(name);
  const at = { path, name };
  const override = x ? overrideFor(x) : null;
  if (override) {
    switch (override) {
      case 'audio':
      case 'video': return { ...at, kind: 'media', media: override };
      case 'code': return { ...at, kind: 'code', ext: x };
      case 'text': return { ...at, kind: 'edit', lang: 'text' };
      default: return { ...at, kind: override };
    }
  }
  if (x === 'pdf') return { ...at, kind: 'pdf' };
  if (IMAGE_EXTS.has(x)) return { ...at, kind: 'image' };
  const media = mediaKind(x);
  if (media) return { ...at, kind: 'media', media };
  if (x === 'icns') return { ...at, kind: 'icns' };
  if (PAINT_EXTS.has(x)) return { ...at, kind: 'psd' };
  if (BOARD_EXTS.has(x)) return { ...at, kind: 'pur' };
  if (HWP_EXTS.has(x)) return { ...at, kind: 'hwp' };
  if (WORD_EXTS.has(x)) return { ...at, kind: 'docx' };
  if (POWERPOINT_EXTS.has(x)) return { ...at, kind: 'pptx' };
  if (CANVAS_EXTS.has(x)) {
    const folder = parentFolder(path) ?? path;
    return { kind: 'canvas', path: folder, name: lastName(folder) || folder };
  }
  if (WEB_EXTS.has(x)) return { ...at, kind: 'html' };
  if (FONT_EXTS.has(x)) return { ...at, kind: 'font' };
  if (MARKDOWN_EXTS.has(x)) return { ...at, kind: 'markdown' };
  if (DRAWING_EXTS.has(x)) return { ...at, kind: 'excalidraw' };
  if (MODEL_EXTS.has(x)) return { ...at, kind: 'model', ext: x };
  if (TABLE_EXTS.has(x)) return { ...at, kind: 'csv' };
  if (SHEET_EXTS.has(x)) return { ...at, kind: 'xlsx' };
  const dotEnv = isDotEnvName(name);
  if (PLAIN_TEXT_EXTS.has(x) || BATCH_EXTS.has(x) || dotEnv) {
    return { ...at, kind: 'edit', lang: SETTINGS_EXTS.has(x) || dotEnv ? 'ini' : 'text' };
  }
  if (CODE_EXTS.has(x)) return { ...at, kind: 'code', ext: x };
  return null;
}

/** Resolves the viewer of a file; only the text fallback reads it (and may fail with the back end's text). */
export async function resolveViewer(path: string, name: string): Promise<ViewerDescriptor> {
  const known = routeByName(path, name);
  if (known) return known;
  const preview = await api.readTextPreview(path, TEXT_FALLBACK_BYTES);
  return { ...preview, kind: 'text', path, name };
}

export function isImageName(name: string): boolean {
  const x = extOf(name);
  const o = x ? overrideFor(x) : null;
  return o ? o === 'image' : IMAGE_EXTS.has(x);
}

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
