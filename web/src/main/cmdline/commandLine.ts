// What a line typed into the command line means: a folder to go to, or a
// command to run in the panel's folder. Pure, so it is tested without a page.

export type Typed = { kind: 'navigate'; target: string } | { kind: 'command'; line: string } | null;

const DRIVE_START = /^[A-Za-z]:(?:$|[\\/])/;
const DOTS_START = /^\.\.?(?:$|[\\/])/;

/** Sorts a typed line: "cd …", a drive, UNC, "/"-rooted or dotted path navigates; anything else runs. */
export function classifyLine(text: string): Typed {
  const line = text.trim();
  if (line === '') return null;
  const cd = /^cd(?:\s+([\s\S]*))?$/i.exec(line);
  if (cd) return { kind: 'navigate', target: (cd[1] ?? '').trim() || '.' };
  if (DRIVE_START.test(line) || line.startsWith('\\\\') || DOTS_START.test(line) || line.startsWith('/')) {
    return { kind: 'navigate', target: line };
  }
  return { kind: 'command', line };
}

/**
 * The folder a navigation goes to from `cwd`: quotes dropped, relative text
 * joined to the folder, "." and ".." resolved, never above the root.
 */
export function navigationTarget(cwd: string, typed: string): string {
  let text = typed.trim();
  if (text.length >= 2 && text.startsWith('"') && text.endsWith('"')) text = text.slice(1, -1).trim();
  if (text === '' || text === '.') return cwd;
  if (text.startsWith('::')) return text; // a virtual folder by its own name
  if (/^[A-Za-z]:$/.test(text)) return `${text}\\`;
  const absolute = /^[A-Za-z]:[\\/]/.test(text) || text.startsWith('\\\\') || text.startsWith('/');
  const windowsCwd = /^[A-Za-z]:|^\\\\/.test(cwd);
  const full = absolute ? text : `${cwd.replace(/[\\/]+$/, '')}${windowsCwd ? '\\' : '/'}${text}`;
  return normalisePath(full);
}

function normalisePath(path: string): string {
  if (path.startsWith('/')) return joinRoot('/', '/', path.slice(1).split('/'));
  const p = path.replace(/\//g, '\\');
  if (p.startsWith('\\\\')) {
    const [server = '', share = '', ...rest] = p.slice(2).split('\\');
    return joinRoot(`\\\\${server}\\${share}`, '\\', rest);
  }
  return joinRoot(p.slice(0, 2), '\\', p.slice(2).split('\\'));
}

function joinRoot(root: string, sep: string, segments: string[]): string {
  const kept: string[] = [];
  for (const s of segments) {
    if (s === '' || s === '.') continue;
    if (s === '..') kept.pop();
    else kept.push(s);
  }
  const head = root.endsWith(sep) ? root : `${root}${sep}`;
  return `${head}${kept.join(sep)}`;
}

/** Up and Down through the history (newest first); -1 is the line being typed. */
export function historyStep(history: readonly string[], at: number, dir: 'older' | 'newer'): { at: number; text: string } {
  if (dir === 'older') {
    if (history.length === 0) return { at: -1, text: '' };
    const next = Math.min(at + 1, history.length - 1);
    return { at: next, text: history[next] };
  }
  const next = at - 1;
  return next < 0 ? { at: -1, text: '' } : { at: next, text: history[next] };
}
