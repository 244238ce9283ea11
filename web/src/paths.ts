// What every layer of the page may ask of a path string. Local paths are
// POSIX ("/" is the root); virtual paths begin with "::" and use "\" inside.

export const RECENT = '::recent';
export const NETWORK = '::wfx';
export const SMART = '::smart';

export function isVirtual(path: string): boolean {
  return path.startsWith('::');
}

export function isLocalPath(path: string): boolean {
  return !isVirtual(path);
}

/** A root has no parent row: "/" or a drive ("C:", "C:\"). */
export function isRoot(path: string): boolean {
  return path === '/' || /^[A-Za-z]:\\?$/.test(path);
}

export function trimTrailingSlashes(path: string): string {
  const t = path.replace(/\/+$/, '');
  return t === '' ? '/' : t;
}

/** Parent folder of a local path, or null at a root. */
export function parentPath(path: string): string | null {
  if (isRoot(path)) return null;
  if (/^[A-Za-z]:\\/.test(path)) {
    const t = path.replace(/\\+$/, '');
    const i = t.lastIndexOf('\\');
    return i <= 2 ? `${t.slice(0, 2)}\\` : t.slice(0, i);
  }
  const t = trimTrailingSlashes(path);
  const i = t.lastIndexOf('/');
  if (i < 0) return null;
  return i === 0 ? '/' : t.slice(0, i);
}

/** Last segment of a path ("" for a root). */
export function baseName(path: string): string {
  if (isRoot(path)) return '';
  const t = path.replace(/[\\/]+$/, '');
  const i = Math.max(t.lastIndexOf('/'), t.lastIndexOf('\\'));
  return i < 0 ? t : t.slice(i + 1);
}

/**
 * The extension of a file's name: the text after the last dot, in lower case;
 * none when that dot leads the name (".bashrc") or nothing follows it. So
 * "a.tar.gz" is "gz", "Photo.JPG" is "jpg", "README" and ".env" have none.
 */
export function extOf(name: string): string {
  return extAsWritten(name).toLowerCase();
}

/** The same text in the letter case the name has (a listing row's `ext`). */
export function extAsWritten(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1) : '';
}

/** The name without its extension (the whole name when it has none). */
export function stemOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

export function joinLocal(dir: string, name: string): string {
  return dir.endsWith('/') ? `${dir}${name}` : `${dir}/${name}`;
}

