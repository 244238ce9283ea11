// The search dialog's fields turned into the back end's search options: size,
// date and depth texts are parsed here; a text that does not parse makes the
// whole set invalid rather than being silently dropped.
import type { SearchOptions } from '../../api/records';

export interface SearchFields {
  name: string;
  nameRegex: boolean;
  text: string;
  textRegex: boolean;
  caseSensitive: boolean;
  wholeWords: boolean;
  invert: boolean;
  minSize: string;
  maxSize: string;
  newer: string;
  older: string;
  depth: string;
}

export const EMPTY_FIELDS: SearchFields = {
  name: '', nameRegex: false, text: '', textRegex: false, caseSensitive: false, wholeWords: false, invert: false,
  minSize: '', maxSize: '', newer: '', older: '', depth: '',
};

/** Absent (empty text), a value, or a text that does not parse. */
export type Parsed<T> = { ok: true; value: T | undefined } | { ok: false };

const none = <T>(): Parsed<T> => ({ ok: true, value: undefined });
const bad = <T>(): Parsed<T> => ({ ok: false });
const some = <T>(value: T): Parsed<T> => ({ ok: true, value });

const SIZE_UNITS: Record<string, number> = { '': 1, b: 1, k: 1024, kb: 1024, m: 1024 ** 2, mb: 1024 ** 2, g: 1024 ** 3, gb: 1024 ** 3 };

/** "10k", "50 MB", "3.5g", "200": whole bytes. */
export function parseSize(text: string): Parsed<number> {
  const s = text.trim().toLowerCase();
  if (s === '') return none();
  const m = /^(\d+(?:\.\d*)?|\.\d+)\s*([a-z]*)$/.exec(s);
  if (!m || !(m[2] in SIZE_UNITS)) return bad();
  return some(Math.round(parseFloat(m[1]) * SIZE_UNITS[m[2]]));
}

const AGO_UNITS: Record<string, number> = { m: 60_000, h: 3_600_000, d: 86_400_000, w: 7 * 86_400_000 };
const DAY_MS = 86_400_000;

/**
 * "7d", "1.5h" (that long before now) or "2026-01-01" (local midnight; for the
 * "older" bound the day's last millisecond, so a one-day range covers the day).
 */
export function parseDate(text: string, bound: 'newer' | 'older', now: number): Parsed<number> {
  const s = text.trim().toLowerCase();
  if (s === '') return none();
  const ago = /^(\d+(?:\.\d*)?|\.\d+)\s*([mhdw])$/.exec(s);
  if (ago) return some(Math.round(now - parseFloat(ago[1]) * AGO_UNITS[ago[2]]));
  const day = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(s);
  if (!day) return bad();
  const [y, mo, d] = [Number(day[1]), Number(day[2]), Number(day[3])];
  const midnight = new Date(y, mo - 1, d);
  if (midnight.getFullYear() !== y || midnight.getMonth() !== mo - 1 || midnight.getDate() !== d) return bad();
  const start = midnight.getTime();
  return some(bound === 'newer' ? start : start + DAY_MS - 1);
}

/** Empty is unlimited; else a non-negative integer (0 = only the folder itself). */
export function parseDepth(text: string): Parsed<number> {
  const s = text.trim();
  if (s === '') return none();
  return /^\d+$/.test(s) ? some(Number(s)) : bad();
}

export type Plan =
  | { kind: 'invalid' }
  | { kind: 'idle' }
  | { kind: 'search'; opts: SearchOptions };

/** What the fields ask for: nothing yet, an invalid filter, or a search with these options. */
export function planSearch(f: SearchFields, now: number): Plan {
  const minSize = parseSize(f.minSize);
  const maxSize = parseSize(f.maxSize);
  const newerThan = parseDate(f.newer, 'newer', now);
  const olderThan = parseDate(f.older, 'older', now);
  const maxDepth = parseDepth(f.depth);
  if (!minSize.ok || !maxSize.ok || !newerThan.ok || !olderThan.ok || !maxDepth.ok) return { kind: 'invalid' };
  const name = f.name.trim();
  const bounded = [minSize, maxSize, newerThan, olderThan].some((p) => p.value !== undefined);
  if (name === '' && f.text.trim() === '' && !bounded) return { kind: 'idle' };
  const opts: SearchOptions = {
    name, nameRegex: f.nameRegex, text: f.text, textRegex: f.textRegex,
    caseSensitive: f.caseSensitive, wholeWords: f.wholeWords, invertText: f.invert,
  };
  const bounds = { minSize, maxSize, newerThan, olderThan, maxDepth };
  for (const [key, p] of Object.entries(bounds)) if (p.value !== undefined) opts[key as keyof typeof bounds] = p.value;
  return { kind: 'search', opts };
}

/** Whether any size, date or depth filter has a value (the filter chip shows as on). */
export function filtersSet(f: SearchFields): boolean {
  return [f.minSize, f.maxSize, f.newer, f.older, f.depth].some((s) => s.trim() !== '');
}

/** The wait before a change starts a search: longer while content text is typed. */
export function searchDelay(f: SearchFields): number {
  return f.text.trim() === '' ? 350 : 600;
}
