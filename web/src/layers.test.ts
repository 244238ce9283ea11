// @vitest-environment node
// The page's modules keep to the layers written in `README.md` (lowest
// first): a module imports only from its own layer or a lower one, and no
// group of modules imports itself round in a cycle. Type-only imports do not
// run and are left out, as tests are.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join, normalize, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const root = fileURLToPath(new URL('.', import.meta.url));

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(e.name) && !/\.(test|d)\.tsx?$/.test(e.name) ? [path] : [];
  });
}

const IMPORT = /(?:^|\n)\s*(import|export)\s+(type\s+)?(?:[^'";]*?\s+from\s+)?['"](\.[^'"]+)['"]|import\(\s*['"](\.[^'"]+)['"]\s*\)/g;

/** The page modules one file imports at run time (relative paths only). */
export function runtimeImports(text: string): string[] {
  const out: string[] = [];
  for (const m of text.matchAll(IMPORT)) {
    if (m[2]) continue;
    out.push(m[3] ?? m[4]);
  }
  return out;
}

function resolveModule(from: string, spec: string, known: Set<string>): string | null {
  const base = normalize(join(dirname(from), spec));
  for (const c of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    if (known.has(c)) return c;
  }
  return null;
}

/** The layers from the README's `layers:` line: each a list of folders or files of `src/`. */
export function readLayers(readme: string): string[][] {
  const line = readme.split('\n').find((l) => l.startsWith('layers:'));
  if (!line) return [];
  return line.slice('layers:'.length).split('→').map((layer) => layer.trim().split(/\s+/).filter(Boolean));
}

/** The layer of a module: the most specific entry naming it (a file before its folder). */
export function layerOf(file: string, layers: string[][]): number {
  let best = -1;
  let bestLength = -1;
  layers.forEach((entries, index) => {
    for (const entry of entries) {
      const hit = file === entry || file.startsWith(entry.endsWith('/') ? entry : `${entry}/`);
      if (hit && entry.length > bestLength) {
        best = index;
        bestLength = entry.length;
      }
    }
  });
  return best;
}

/** Strongly connected groups of more than one module (Tarjan). */
export function cycles(graph: Map<string, string[]>): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const out: string[][] = [];
  let next = 0;
  const visit = (v: string) => {
    index.set(v, next);
    low.set(v, next++);
    stack.push(v);
    onStack.add(v);
    for (const w of graph.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v)!, low.get(w)!));
      } else if (onStack.has(w)) low.set(v, Math.min(low.get(v)!, index.get(w)!));
    }
    if (low.get(v) === index.get(v)) {
      const group: string[] = [];
      let w: string;
      do {
        w = stack.pop()!;
        onStack.delete(w);
        group.push(w);
      } while (w !== v);
      if (group.length > 1) out.push(group.sort());
    }
  };
  for (const v of graph.keys()) if (!index.has(v)) visit(v);
  return out;
}

const files = sources(root).map((path) => relative(root, path).replace(/\\/g, '/'));
const known = new Set(files);
const graph = new Map(files.map((file) => [
  file,
  runtimeImports(readFileSync(join(root, file), 'utf8'))
    .map((spec) => resolveModule(file, spec, known))
    .filter((target): target is string => target !== null && target !== file),
]));
const layers = readLayers(readFileSync(join(root, 'README.md'), 'utf8'));

describe('page layers', () => {
  it('the README names the layers, and every entry exists', () => {
    expect(layers.length).toBeGreaterThan(5);
    for (const entry of layers.flat()) expect(existsSync(join(root, entry)), entry).toBe(true);
  });

  it('every module belongs to a layer', () => {
    expect(files.filter((file) => layerOf(file, layers) < 0)).toEqual([]);
  });

  it('no module imports from a higher layer', () => {
    const upward = [...graph].flatMap(([file, targets]) =>
      targets.filter((target) => layerOf(target, layers) > layerOf(file, layers)).map((target) => `${file} → ${target}`));
    expect(upward).toEqual([]);
  });

  it('no import cycle', () => {
    expect(cycles(graph)).toEqual([]);
  });

  it('the checks see an upward import and a cycle', () => {
    const small = [['low'], ['high']];
    expect(layerOf('low/a.ts', small)).toBe(0);
    expect(layerOf('high/b.ts', small)).toBe(1);
    expect(cycles(new Map([['a', ['b']], ['b', ['c']], ['c', ['a']], ['d', ['a']]]))).toEqual([['a', 'b', 'c']]);
    expect(runtimeImports("import type { X } from './x';\nimport { y } from './y';\nconst z = import('./z');")).toEqual(['./y', './z']);
  });
});
