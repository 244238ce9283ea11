// Per-folder memories of view mode and thumbnail size: lower-cased path →
// value, newest last, at most 400 folders.
import type { ViewMode } from '../types';

export const FOLDER_MEMORY_LIMIT = 400;
export const VIEW_MODES: ViewMode[] = ['detail', 'brief', 'thumbs', 'canvas'];

export function rememberForFolder<T>(map: Record<string, T>, path: string, value: T): Record<string, T> {
  const key = path.toLowerCase();
  const next: Record<string, T> = { ...map };
  delete next[key];
  next[key] = value;
  const keys = Object.keys(next);
  for (const k of keys.slice(0, Math.max(0, keys.length - FOLDER_MEMORY_LIMIT))) delete next[k];
  return next;
}

export function recallForFolder<T>(map: Record<string, T>, path: string): T | undefined {
  return Object.prototype.hasOwnProperty.call(map, path.toLowerCase()) ? map[path.toLowerCase()] : undefined;
}

export function isViewMode(v: unknown): v is ViewMode {
  return VIEW_MODES.includes(v as ViewMode);
}

export function nextViewMode(m: ViewMode): ViewMode {
  return VIEW_MODES[(VIEW_MODES.indexOf(m) + 1) % VIEW_MODES.length];
}

export function parsePanelModes(raw: unknown): [ViewMode, ViewMode] {
  const a = Array.isArray(raw) ? raw : [];
  return [isViewMode(a[0]) ? a[0] : 'detail', isViewMode(a[1]) ? a[1] : 'detail'];
}

const THUMB_CLASSES = { s: 72, m: 104, l: 144, xl: 192 } as const;
const LIST_THUMBS = { off: 0, s: 24, m: 32, l: 48 } as const;

export function clampThumbSize(n: number): number {
  return Math.max(56, Math.min(320, Math.round(n)));
}

export function defaultThumbSize(setting: string): number {
  return THUMB_CLASSES[setting as keyof typeof THUMB_CLASSES] ?? THUMB_CLASSES.m;
}

export function listThumbSize(setting: string): number {
  return LIST_THUMBS[setting as keyof typeof LIST_THUMBS] ?? 0;
}

/** A stored folder map, keeping only values that pass `valid`. */
export function parseFolderMap<T>(raw: unknown, valid: (v: unknown) => v is T): Record<string, T> {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return {};
  const out: Record<string, T> = {};
  for (const [k, v] of Object.entries(raw as Record<string, unknown>)) if (valid(v)) out[k] = v;
  return out;
}

export const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
