// New names for a batch rename: the name and extension masks, find and
// replace, case conversion and composition, then the checks that keep an
// apply from failing halfway (invalid names, duplicates, collisions).
import { extAsWritten, stemOf } from '../../paths';
import { t } from '../../i18n/lang';

export type CaseConversion = 'none' | 'lower' | 'upper' | 'firstUpper' | 'wordCaps';

export interface RenameOptions {
  nameMask: string;
  extMask: string;
  find: string;
  replace: string;
  regex: boolean;
  caseSensitive: boolean;
  caseConversion: CaseConversion;
  counterStart: number;
  counterStep: number;
  counterDigits: number;
  nfc: boolean;
}

export const DEFAULT_OPTIONS: RenameOptions = {
  nameMask: '[N]', extMask: '[E]', find: '', replace: '', regex: false, caseSensitive: false,
  caseConversion: 'none', counterStart: 1, counterStep: 1, counterDigits: 2, nfc: true,
};

/** Counter fields as typed: start (empty or invalid 0), step (empty or 0 is 1), digits (1 to 8, empty 1). */
export function counterNumbers(start: string, step: string, digits: string): Pick<RenameOptions, 'counterStart' | 'counterStep' | 'counterDigits'> {
  const int = (s: string) => (/^\s*-?\d+\s*$/.test(s) ? Number(s) : NaN);
  const st = int(step);
  const dg = int(digits);
  return {
    counterStart: Number.isNaN(int(start)) ? 0 : int(start),
    counterStep: Number.isNaN(st) || st === 0 ? 1 : st,
    counterDigits: Number.isNaN(dg) ? 1 : Math.min(8, Math.max(1, dg)),
  };
}

export interface ItemContext {
  name: string;
  ext: string;
  parent: string;
  grandparent: string;
  modified: number;
  index: number;
}

export class MaskError extends Error {}

type CaseMode = 'none' | 'U' | 'L' | 'F';

const isWordChar = (c: string) => /[\p{L}\p{N}]/u.test(c);

/** "F": a letter or digit after anything else is upper-cased, every other character lower-cased. */
function titleCase(text: string, before: string): string {
  let prev = before;
  let out = '';
  for (const c of text) {
    out += isWordChar(c) && !isWordChar(prev) ? c.toUpperCase() : c.toLowerCase();
    prev = c;
  }
  return out;
}

function inMode(text: string, mode: CaseMode, before: string): string {
  if (mode === 'U') return text.toUpperCase();
  if (mode === 'L') return text.toLowerCase();
  if (mode === 'F') return titleCase(text, before);
  return text;
}

const two = (n: number) => String(n).padStart(2, '0');

function dateToken(token: string, modified: number): string | null {
  const d = new Date(modified === 0 ? Date.now() : modified);
  const parts: Record<string, () => string> = {
    Y: () => String(d.getFullYear()).padStart(4, '0'),
    M: () => two(d.getMonth() + 1),
    D: () => two(d.getDate()),
    h: () => two(d.getHours()),
    m: () => two(d.getMinutes()),
    s: () => two(d.getSeconds()),
    d: () => `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())}`,
    t: () => `${two(d.getHours())}.${two(d.getMinutes())}.${two(d.getSeconds())}`,
  };
  return parts[token]?.() ?? null;
}

/** Bijective base 26: a = 1 … z = 26, aa = 27. */
function lettersValue(letters: string): number {
  let n = 0;
  for (const c of letters.toLowerCase()) n = n * 26 + (c.charCodeAt(0) - 96);
  return n;
}

function valueLetters(n: number, upper: boolean): string {
  let v = Math.max(1, n);
  let out = '';
  while (v > 0) {
    const r = (v - 1) % 26;
    out = String.fromCharCode(97 + r) + out;
    v = Math.floor((v - 1) / 26);
  }
  return upper ? out.toUpperCase() : out;
}

function counterToken(token: string, item: ItemContext, o: RenameOptions): string | null {
  const m = /^C(-?\d+|[A-Za-z]+)?(?:\+(-?\d+))?(?::(\d+))?$/.exec(token);
  if (!m) return null;
  const step = m[2] !== undefined ? Number(m[2]) : o.counterStep;
  if (m[1] !== undefined && /^[A-Za-z]+$/.test(m[1])) {
    return valueLetters(lettersValue(m[1]) + step * item.index, m[1] === m[1].toUpperCase());
  }
  const start = m[1] !== undefined ? Number(m[1]) : o.counterStart;
  const digits = Math.max(1, m[3] !== undefined ? Number(m[3]) : o.counterDigits);
  const value = start + step * item.index;
  const body = String(Math.abs(value)).padStart(digits, '0');
  return value < 0 ? `-${body}` : body;
}

/** Characters of `text` picked by a range such as "2", "2-", "2-3", "-3-", "2,3". */
export function pickRange(text: string, range: string): string {
  if (range === '') return text;
  const m = /^(-?\d+)(?:(-)(-?\d+)?|,(\d+))?$/.exec(range);
  if (!m) throw new MaskError(`잘못된 범위: ${range}`);
  const chars = Array.from(text);
  const n = chars.length;
  const clamp = (i: number) => Math.min(n, Math.max(0, i));
  const k = Number(m[1]);
  const start = clamp(k < 0 ? n + k : k - 1);
  let end: number;
  if (m[4] !== undefined) end = start + Number(m[4]);
  else if (m[2] === undefined) end = start + 1;
  else if (m[3] === undefined) end = n;
  else {
    let e = Number(m[3]);
    if (k < 0 && e > 0) e = -e;
    end = e < 0 ? n + e + 1 : e;
  }
  return chars.slice(start, clamp(end)).join('');
}

function partToken(token: string, item: ItemContext): string | null {
  const texts: Record<string, string> = { N: item.name, E: item.ext, P: item.parent, G: item.grandparent };
  const text = texts[token[0]];
  return text === undefined ? null : pickRange(text, token.slice(1));
}

/** One mask for one item. */
export function evaluateMask(mask: string, item: ItemContext, o: RenameOptions): string {
  let out = '';
  let mode: CaseMode = 'none';
  const append = (text: string) => {
    out += inMode(text, mode, out.slice(-1));
  };
  for (let i = 0; i < mask.length;) {
    const c = mask[i];
    if ((c === '[' || c === ']') && mask[i + 1] === c) {
      append(c);
      i += 2;
      continue;
    }
    if (c !== '[') {
      append(c);
      i += 1;
      continue;
    }
    const close = mask.indexOf(']', i + 1);
    if (close < 0) throw new MaskError('닫히지 않은 [ 토큰');
    const token = mask.slice(i + 1, close);
    i = close + 1;
    if (token === 'U' || token === 'L' || token === 'F') mode = token;
    else if (token === 'n') mode = 'none';
    else {
      const text = dateToken(token, item.modified) ?? counterToken(token, item, o) ?? partToken(token, item);
      if (text === null) throw new MaskError(`알 수 없는 토큰 [${token}]`);
      append(text);
    }
  }
  return out;
}

const escapeRegex = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const wildcard = (s: string) => s.split('').map((c) => (c === '*' ? '[\\s\\S]*' : c === '?' ? '[\\s\\S]' : escapeRegex(c))).join('');

/** Find and replace; null when the regular expression does not compile. */
export function findReplace(text: string, o: RenameOptions): string | null {
  if (o.find === '') return text;
  const flags = o.caseSensitive ? 'gu' : 'giu';
  if (o.regex) {
    try {
      // The user's own expression, read as a plain regular expression: the
      // unicode mode would refuse escapes such as "\-" that users write.
      return text.replace(new RegExp(o.find, o.caseSensitive ? 'g' : 'gi'), o.replace);
    } catch {
      return null;
    }
  }
  const finds = o.find.split('|').filter((f) => f !== '');
  const replaces = o.replace.split('|');
  let out = text;
  finds.forEach((f, i) => {
    const by = replaces[Math.min(i, replaces.length - 1)] ?? '';
    out = out.replace(new RegExp(wildcard(f), flags), () => by);
  });
  return out;
}

export function convertCase(text: string, c: CaseConversion): string {
  switch (c) {
    case 'lower':
      return text.toLowerCase();
    case 'upper':
      return text.toUpperCase();
    case 'firstUpper': {
      const lower = text.toLowerCase();
      const [first = '', ...rest] = Array.from(lower);
      return first.toUpperCase() + rest.join('');
    }
    case 'wordCaps':
      return titleCase(text, '');
    default:
      return text;
  }
}

const FORBIDDEN = ['<', '>', ':', '"', '/', '\\', '|', '?', '*'];

/** Why a name cannot be used, or null. */
export function invalidReason(name: string): string | null {
  if (name.trim() === '') return '빈 이름';
  if (FORBIDDEN.some((c) => name.includes(c))) return `사용할 수 없는 문자 (${FORBIDDEN.join(' ')})`;
  if (/[\u0000-\u001f]/.test(name)) return '제어 문자 포함';
  if (/^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\.|$)/i.test(name)) return 'Windows 예약어';
  if (name.endsWith('.') || name.endsWith(' ')) return '이름 끝의 점/공백';
  if (name === '.' || name === '..') return '잘못된 이름';
  return null;
}

export interface RenameSource {
  name: string;
  path: string;
  isDir: boolean;
  modified: number;
}

export interface PreviewRow<R extends RenameSource = RenameSource> {
  row: R;
  newName: string;
  reason: string | null;
  changed: boolean;
  invalid: boolean;
}

export interface Preview<R extends RenameSource = RenameSource> {
  rows: PreviewRow<R>[];
  /** The first error (a mask or find expression that does not work), else null. */
  error: string | null;
  findError: boolean;
}

/** The name without its extension and the extension (folders have none). */
export function splitName(name: string, isDir: boolean): [string, string] {
  return isDir ? [name, ''] : [stemOf(name), extAsWritten(name)];
}

export function itemContext(row: RenameSource, index: number): ItemContext {
  const [name, ext] = splitName(row.name, row.isDir);
  const parts = row.path.split('/').filter(Boolean);
  return {
    name, ext, index, modified: row.modified,
    parent: parts[parts.length - 2] ?? '',
    grandparent: parts[parts.length - 3] ?? '',
  };
}

/** New names, their reasons and the batch checks against `existing` names of the folder. */
export function buildPreview<R extends RenameSource>(rows: readonly R[], o: RenameOptions, existing: readonly string[]): Preview<R> {
  let error: string | null = null;
  let findError = false;
  const out: PreviewRow<R>[] = rows.map((row, index) => {
    const item = itemContext(row, index);
    let newName: string;
    try {
      const name = evaluateMask(o.nameMask, item, o);
      const ext = evaluateMask(o.extMask, item, o);
      newName = ext === '' ? name : `${name}.${ext}`;
    } catch (e) {
      error ??= e instanceof Error ? e.message : String(e);
      return { row, newName: row.name, reason: t('마스크 오류', 'Mask error'), changed: false, invalid: true };
    }
    const replaced = findReplace(newName, o);
    if (replaced === null) {
      findError = true;
      error ??= t('찾기 정규식 오류', 'Find regex error');
    } else {
      newName = replaced;
    }
    newName = convertCase(newName, o.caseConversion);
    if (o.nfc) newName = newName.normalize('NFC');
    const reason = invalidReason(newName);
    return { row, newName, reason, changed: newName !== row.name, invalid: reason !== null };
  });
  markClashes(out, existing);
  return { rows: out, error, findError };
}

function markClashes(rows: PreviewRow[], existing: readonly string[]) {
  const count = new Map<string, number>();
  for (const r of rows) count.set(r.newName.toLowerCase(), (count.get(r.newName.toLowerCase()) ?? 0) + 1);
  const own = new Set(rows.map((r) => r.row.name.toLowerCase()));
  const others = new Set(existing.map((n) => n.toLowerCase()).filter((n) => !own.has(n)));
  for (const r of rows) {
    if (r.invalid) continue;
    const lower = r.newName.toLowerCase();
    let reason: string | null = null;
    if ((count.get(lower) ?? 0) > 1) reason = t('배치 내 중복', 'Duplicate in batch');
    else if (lower !== r.row.name.toLowerCase() && others.has(lower)) reason = t('기존 항목과 충돌', 'Collides with existing item');
    if (reason) Object.assign(r, { reason, invalid: true });
  }
}

/** The footer's text. */
export function previewStatus(p: Preview): string {
  if (p.error) return p.error;
  if (p.rows.some((r) => r.changed && r.invalid)) return t('문제 있는 이름이 있습니다 (빨간 행은 건너뜀)', 'Some names have problems (red rows are skipped)');
  return t('{count}개 변경 예정', '{count} will be renamed', { count: applicable(p).length });
}

/** The rows an apply renames: changed and valid. */
export const applicable = <R extends RenameSource>(p: Preview<R>) => p.rows.filter((r) => r.changed && !r.invalid);
