// Local storage that never throws: a missing key, a broken JSON text or a
// storage that refuses access all read as "absent".

export const PREFIX = 'vq-';

export function getRaw(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Parsed JSON of a key, or undefined when it is missing or does not parse. */
export function getJson(key: string): unknown {
  const raw = getRaw(key);
  if (raw === null) return undefined;
  try {
    return JSON.parse(raw) as unknown;
  } catch {
    return undefined;
  }
}

export function setRaw(key: string, value: string): void {
  localStorage.setItem(key, value);
}

export function setJson(key: string, value: unknown): void {
  localStorage.setItem(key, JSON.stringify(value));
}

export function remove(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    /* storage refused: nothing to remove */
  }
}

export function isPlainObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** A number stored as text, clamped to [min, max]; the default when absent or not a number. */
export function getNumber(key: string, def: number, min: number, max: number): number {
  const raw = getRaw(key);
  if (raw === null || raw.trim() === '') return def;
  const n = Number(raw);
  if (!Number.isFinite(n)) return def;
  return Math.min(max, Math.max(min, n));
}

export function getFlag(key: string): boolean {
  return getRaw(key) === '1';
}
