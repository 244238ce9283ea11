// @vitest-environment node
// Code that must stay out of the pages' main chunk is reached only through
// `import()`: the viewers (`viewers/kinds/`), the overlays
// (`main/ops/overlays/views/` and each feature's `views/`), the terminal pane (`main/terminal/pane/`), the
// in-page renderers of thumbnails (`render/`), and the heavy libraries, which
// only viewer modules, the renderers and the terminal pane may import.
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, normalize, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const root = fileURLToPath(new URL('.', import.meta.url));

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) ? [path] : [];
  });
}

/** Every module a file imports statically (`import … from`, `export … from`, side-effect imports). */
function staticImports(text: string): string[] {
  const out: string[] = [];
  for (const m of text.matchAll(/^\s*(?:import|export)\s+(?:type\s+)?(?:[^'"]*?\s+from\s+)?['"]([^'"]+)['"]/gm)) {
    if (/^\s*(import|export)\s+type\s/.test(m[0])) continue;
    out.push(m[1]);
  }
  return out;
}

const LAZY_FOLDERS = [
  'viewers/kinds/', 'main/ops/overlays/views/', 'main/terminal/pane/', 'render/',
  'main/conversion/views/', 'main/batchRename/views/', 'main/search/views/', 'main/vcs/views/',
];
/** Folders whose modules may import heavy libraries. */
const HEAVY_FOLDERS = ['viewers/kinds/', 'main/terminal/pane/', 'render/'];
const HEAVY = [
  'pdfjs-dist', 'three', 'codemirror', '@codemirror/', '@lezer/', '@e965/xlsx', 'mermaid', 'marked', '@excalidraw/', 'docx-preview', 'jszip',
  '@rhwp/', 'ag-psd', '@xterm/',
];

const files = sources(root).map((path) => ({ file: relative(root, path).replace(/\\/g, '/'), text: readFileSync(path, 'utf8') }));

/** Libraries the main page's first drawing has no use for: loaded once something needs them. */
const NOT_AT_START = ['dompurify'];

/** Every page module and library the main page reaches through static imports from its entry. */
function startSet(entry: string): Set<string> {
  const known = new Map(files.map((f) => [f.file, f.text]));
  const resolve = (from: string, spec: string) => {
    const base = normalize(join(dirname(from), spec)).replace(/\\/g, '/');
    return [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`].find((c) => known.has(c)) ?? null;
  };
  const seen = new Set([entry]);
  const stack = [entry];
  while (stack.length > 0) {
    const from = stack.pop()!;
    for (const spec of staticImports(known.get(from) ?? '')) {
      const next = spec.startsWith('.') ? resolve(from, spec) : spec;
      if (next === null || seen.has(next)) continue;
      seen.add(next);
      if (known.has(next)) stack.push(next);
    }
  }
  return seen;
}

describe('lazy chunks', () => {
  it('finds the lazy folders', () => {
    for (const folder of LAZY_FOLDERS) expect(files.some((f) => f.file.startsWith(folder))).toBe(true);
  });

  it('no module imports a viewer or an overlay view statically', () => {
    const offenders = files.flatMap(({ file, text }) =>
      staticImports(text)
        .filter((spec) => LAZY_FOLDERS.some((folder) => join(file, '..', spec).replace(/\\/g, '/').startsWith(folder)))
        .filter(() => !LAZY_FOLDERS.some((folder) => file.startsWith(folder)))
        .map((spec) => `${file} → ${spec}`));
    expect(offenders).toEqual([]);
  });

  it('heavy libraries are imported by viewer modules and the terminal pane only', () => {
    const offenders = files.flatMap(({ file, text }) =>
      staticImports(text)
        .filter((spec) => HEAVY.some((lib) => spec === lib || spec.startsWith(lib.endsWith('/') ? lib : `${lib}/`)))
        .filter(() => !HEAVY_FOLDERS.some((folder) => file.startsWith(folder)))
        .map((spec) => `${file} → ${spec}`));
    expect(offenders).toEqual([]);
  });

  it('the main page reaches none of the libraries its first drawing has no use for through static imports', () => {
    const reached = startSet('index.tsx');
    expect(reached.has('pages/mainPage.tsx')).toBe(true);
    expect(reached.has('react-dom/client')).toBe(true);
    expect(NOT_AT_START.filter((lib) => [...reached].some((spec) => spec === lib || spec.startsWith(`${lib}/`)))).toEqual([]);
  });
});
