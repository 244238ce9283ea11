// @vitest-environment node
// Code that must stay out of the pages' main chunk is reached only through
// `import()`: the viewers (`viewers/kinds/`), the overlays
// (`main/ops/overlays/views/` and each feature's `views/`), the terminal pane (`main/terminal/pane/`), the
// in-page renderers of thumbnails (`render/`), and the heavy libraries, which
// only viewer modules, the renderers and the terminal pane may import.
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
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
});
