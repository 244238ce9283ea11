// Listings cross the page's channel packed, one array per field (the back
// end's fsops_entry.h describes the form): a sixth of the size of one object
// per entry, which is what carrying and reading 100,000 entries costs. This
// turns them back into the records every other part of the page reads, key
// for key as the plain form has them.

export interface PackedEntries {
  n: number;
  dir: string;
  names: string[];
  flags: string;
  sizes: number[];
  mbase: number;
  mtimes: number[];
  paths: [number, string][];
  exts: [number, string][];
  clouds: [number, string][];
  links: [number, string][];
}

export interface UnpackedEntry {
  name: string;
  path: string;
  isDir: boolean;
  size: number;
  modified: number;
  ext: string;
  hidden: boolean;
  readonly: boolean;
  cloud?: string;
  link?: string;
}

const ZERO = 48; // '0'

/** The extension of a file's name: after the last '.' of its last part, none when the '.' leads that part. */
function extOf(name: string): string {
  const part = name.lastIndexOf('/') + 1;
  const dot = name.lastIndexOf('.');
  return dot <= part ? '' : name.slice(dot + 1);
}

export function unpackEntries(p: PackedEntries): UnpackedEntry[] {
  const { n, dir, names, flags, sizes, mbase, mtimes } = p;
  const out = new Array<UnpackedEntry>(n);
  for (let i = 0; i < n; i++) {
    const name = names[i];
    const f = flags.charCodeAt(i) - ZERO;
    const isDir = (f & 1) !== 0;
    out[i] = {
      name,
      path: dir + name,
      isDir,
      size: sizes[i],
      modified: mbase + mtimes[i],
      ext: isDir ? '' : extOf(name),
      hidden: (f & 2) !== 0,
      readonly: (f & 4) !== 0,
    };
  }
  for (const [i, path] of p.paths) out[i].path = path;
  for (const [i, ext] of p.exts) out[i].ext = ext;
  for (const [i, cloud] of p.clouds) out[i].cloud = cloud;
  for (const [i, link] of p.links) out[i].link = link;
  return out;
}
