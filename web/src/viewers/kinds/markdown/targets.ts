// Where the links and pictures of a Markdown document point. Local targets
// become file URLs; relative ones are taken from the document's folder. Paths
// of both forms are understood: this system's own ("/home/…") and the Windows
// form (drive letters, network paths, backslashes).
import { fileUrl } from '../../../shell';

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const DRIVE = /^[a-z]:[\\/]/i;
const PASSED_IN_EDITOR = /^(https?:|data:|blob:|asset:)/i;

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

const isWindowsAbsolute = (p: string) => DRIVE.test(p) || p.startsWith('\\\\');
const usesBackslashes = (folder: string) => !folder.startsWith('/');

/** A folder and a relative path joined in the folder's form; ".." never removes the folder's first segment. */
export function joinRelative(folder: string, relative: string): string {
  const back = usesBackslashes(folder);
  const sep = back ? '\\' : '/';
  const root = back ? '' : '/';
  const segments = folder.split(/[\\/]/).filter((s) => s !== '');
  for (const part of relative.split(/[\\/]/)) {
    if (part === '' || part === '.') continue;
    if (part === '..') {
      if (segments.length > 1) segments.pop();
    } else {
      segments.push(part);
    }
  }
  const joined = segments.join(sep);
  return folder.startsWith('\\\\') ? `\\\\${joined}` : root + joined;
}

/**
 * The file URL of a picture target as the editor shows it, or null when it
 * cannot be resolved (a relative target without a folder).
 */
export function editorPictureUrl(target: string, folder: string | null): string | null {
  let t = target.trim();
  if (t.startsWith('<') && t.endsWith('>')) t = t.slice(1, -1);
  if (PASSED_IN_EDITOR.test(t)) return t;
  t = decoded(t).replace(/^file:\/\/\/?/i, '');
  if (t.startsWith('/') && !t.startsWith('//')) return fileUrl(t);
  t = t.replace(/\//g, '\\');
  if (isWindowsAbsolute(t)) return fileUrl(t);
  if (!folder) return null;
  return fileUrl(joinRelative(folder, t.replace(/^\.\\/, '')));
}

/** What the rendered HTML links to: web and in-page targets as written, local ones as file URLs. */
export function renderedTarget(target: string, folder: string | null | undefined): string {
  if (!folder || target === '' || target.startsWith('#') || target.startsWith('//')) return target;
  if (DRIVE.test(target) || target.startsWith('\\\\')) return fileUrl(target.replace(/\//g, '\\'));
  if (SCHEME.test(target)) return target;
  const path = decoded(target);
  if (path.startsWith('/')) return fileUrl(path);
  return fileUrl(joinRelative(folder, path));
}

/** A file name as a Markdown link target: % and blanks escaped. */
export function linkTargetOf(fileName: string): string {
  return fileName.replace(/%/g, '%25').replace(/ /g, '%20');
}
