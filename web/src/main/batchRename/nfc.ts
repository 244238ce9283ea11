// Decomposed (NFD) names of a folder turned into composed (NFC) ones: which
// hits can be renamed, the order of the renames, and the pairs recorded for
// undo once parent folders have moved too.
import { t } from '../../i18n/lang';

export interface NfdHit {
  path: string;
  name: string;
  parent: string;
  isDir: boolean;
  depth: number;
}

export interface NfdScan {
  items: NfdHit[];
  siblings: Record<string, string[]>;
  truncated: boolean;
}

export interface NfcCandidate extends NfdHit {
  nfcName: string;
  /** Shown path: relative to the dialog's folder. */
  shown: string;
  skip: string | null;
}

const sameNfcName = () => t('같은 NFC 이름이 이미 있음', 'Same NFC name already exists');

/** The path shown for a hit: below `root` without leading separators, else in full. */
export function relativeTo(root: string, path: string): string {
  const base = root.endsWith('/') ? root : `${root}/`;
  return path.startsWith(base) ? path.slice(base.length).replace(/^\/+/, '') : path;
}

/** The hits whose NFC form differs; the first of two that compose alike wins, the other is skipped. */
export function nfcCandidates(root: string, scan: NfdScan): NfcCandidate[] {
  const taken = new Map<string, Set<string>>();
  const setOf = (parent: string) => {
    let set = taken.get(parent);
    if (!set) taken.set(parent, (set = new Set(scan.siblings[parent] ?? [])));
    return set;
  };
  const out: NfcCandidate[] = [];
  for (const hit of scan.items) {
    const nfcName = hit.name.normalize('NFC');
    if (nfcName === hit.name) continue;
    const set = setOf(hit.parent);
    const skip = set.has(nfcName) ? sameNfcName() : null;
    if (!skip) set.add(nfcName);
    out.push({ ...hit, nfcName, shown: relativeTo(root, hit.path), skip });
  }
  return out.sort((a, b) => (a.shown < b.shown ? -1 : a.shown > b.shown ? 1 : 0));
}

/** The renames in apply order: deepest first. */
export function nfcPairs(candidates: readonly NfcCandidate[]): { path: string; newName: string }[] {
  return candidates
    .filter((c) => c.skip === null)
    .map((c, i) => ({ c, i }))
    .sort((a, b) => b.c.depth - a.c.depth || a.i - b.i)
    .map(({ c }) => ({ path: c.path, newName: c.nfcName }));
}

const depthOf = (p: string) => p.split('/').filter(Boolean).length;

/**
 * Pairs that name where everything ended: shallowest first, each new path
 * below an earlier pair's old path moved onto that pair's new path (the
 * latest such pair wins).
 */
export function finalPairs(done: readonly { from: string; to: string }[]): { from: string; to: string }[] {
  const ordered = [...done].sort((a, b) => depthOf(a.from) - depthOf(b.from));
  const out: { from: string; to: string }[] = [];
  for (const { from, to } of ordered) {
    const base = out.filter((e) => to.toLowerCase().startsWith(`${e.from.toLowerCase()}/`)).pop();
    out.push({ from, to: base ? base.to + to.slice(base.from.length) : to });
  }
  return out;
}
