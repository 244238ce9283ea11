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

export function joinLocal(dir: string, name: string): string {
  return dir.endsWith('/') ? `${dir}${name}` : `${dir}/${name}`;
}

