// How panel paths are taken apart and shown; which place owns a path is
// decided in `../places`. Local paths here are POSIX ("/" is the root);
// virtual paths begin with "::" and use "\" inside.
import { shownText } from '../../api/format';
import { t } from '../../i18n/lang';
import { NETWORK, RECENT, SMART, baseName, isLocalPath, trimTrailingSlashes } from '../../paths';

export { NETWORK, RECENT, SMART, baseName, isLocalPath, isRoot, joinLocal, parentPath } from '../../paths';

/** Parent of a network or smart sub-path: the path without its last "\" segment. */
export function virtualParent(path: string): string {
  const i = path.lastIndexOf('\\');
  return i < 0 ? path : path.slice(0, i);
}

export function virtualLeaf(path: string): string {
  const i = path.lastIndexOf('\\');
  return i < 0 ? '' : path.slice(i + 1);
}

/** Splits "::wfx\remote\inner\dir" into the remote's name and "\inner\dir". */
export function splitNetworkPath(path: string): { remote: string; inner: string } | null {
  if (!path.startsWith(`${NETWORK}\\`)) return null;
  const rest = path.slice(NETWORK.length + 1);
  const i = rest.indexOf('\\');
  if (i < 0) return { remote: rest, inner: '\\' };
  return { remote: rest.slice(0, i), inner: rest.slice(i) };
}

/** A tab's name for its folder: the folder's own name, a place's display name, the root as it is. */
export function tabName(path: string): string {
  if (!isLocalPath(path)) return displayName(path);
  return shownText(baseName(path) || path);
}

export function displayName(path: string): string {
  if (path === RECENT) return t('🕘 최근 항목', '🕘 Recent items');
  if (path === NETWORK) return t('🌐 네트워크', '🌐 Network');
  if (path === SMART) return t('🔎 스마트 폴더', '🔎 Smart folders');
  const net = splitNetworkPath(path);
  if (net) {
    const inner = net.inner.split('\\').filter(Boolean);
    return ['🌐 ' + net.remote, ...inner].join(' › ');
  }
  if (path.startsWith(`${SMART}\\`)) return `🔎 ${path.slice(SMART.length + 1)}`;
  return shownText(path);
}

export interface Crumb {
  label: string;
  path: string;
}

/** Breadcrumb segments of a local path: "/" first, then each folder below it. */
export function breadcrumb(path: string): Crumb[] {
  if (/^[A-Za-z]:/.test(path)) {
    const parts = path.split('\\').filter(Boolean);
    const out: Crumb[] = [];
    let acc = '';
    parts.forEach((p, i) => {
      acc = i === 0 ? `${p}\\` : acc.endsWith('\\') ? `${acc}${p}` : `${acc}\\${p}`;
      out.push({ label: p, path: acc });
    });
    return out;
  }
  if (!path.startsWith('/')) return path === '' ? [] : [{ label: path, path }];
  const out: Crumb[] = [{ label: '/', path: '/' }];
  let acc = '';
  for (const p of path.split('/').filter(Boolean)) {
    acc = `${acc}/${p}`;
    out.push({ label: p, path: acc });
  }
  return out;
}

/** A typed path as navigation takes it: trimmed, a bare drive gets its "\". */
export function normaliseTypedPath(path: string): string {
  const t = path.trim();
  if (/^[A-Za-z]:$/.test(t)) return `${t}\\`;
  if (t.length > 1 && t.startsWith('/')) return trimTrailingSlashes(t);
  return t;
}
