import { readFileSync, readdirSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { type Plugin, defineConfig } from 'vite';

/** Where the drawing component looks for a font face its asset folder lacks: a package host on the web, unless replaced. */
const FONT_FALLBACK = '`https://esm.sh/';

/**
 * The drawing component's fonts, served from the page assets at /excalidraw-assets/
 * (never from the network): every face is copied there, and the component's
 * second address for each face (a package host) is turned into the same
 * folder, so no face is ever asked from outside.
 */
function drawingFonts(): Plugin {
  const fonts = resolve(__dirname, 'node_modules/@excalidraw/excalidraw/dist/prod/fonts');
  const files = (dir: string): string[] => readdirSync(dir, { withFileTypes: true })
    .flatMap((e) => (e.isDirectory() ? files(join(dir, e.name)) : [join(dir, e.name)]));
  return {
    name: 'drawing-fonts',
    apply: 'build',
    transform(code, id) {
      if (!id.includes('@excalidraw/excalidraw/dist/') || !code.includes(FONT_FALLBACK)) return null;
      // `${folder}#…/dist/prod/`: the rest of the package address becomes a fragment, dropped when a face's path is resolved.
      return { code: code.replaceAll(FONT_FALLBACK, '`${new URL("/excalidraw-assets/", location.href).href}#'), map: null };
    },
    generateBundle() {
      for (const file of files(fonts)) {
        this.emitFile({ type: 'asset', fileName: `excalidraw-assets/fonts/${relative(fonts, file)}`, source: readFileSync(file) });
      }
    },
  };
}

type Group = { name: string; priority: number; test: (id: string) => boolean };

/**
 * The code each page runs before its first drawing, in as few files as the
 * pages share: a module that an entry reaches through static imports goes to
 * one chunk per set of entries reaching it, never into the many small chunks
 * the automatic split cuts out of code that lazy parts share too. A page then
 * asks for a few scripts at start instead of dozens, and the engine loads and
 * links a few modules instead of hundreds. Code reached only through
 * `import()` is left to the automatic split.
 */
function startChunks(): { plugin: Plugin; groups: (pages: string[]) => Group[] } {
  // Per module, the pages that import it at start, and those that may load it at all.
  const reachedBy = new Map<string, Set<string>>();
  const loadableBy = new Map<string, Set<string>>();
  // A page's own script (what its document names) starts that page when it
  // runs: it stays in the page's entry chunk, never in a chunk that code
  // loaded later on another page may import.
  const pageScripts = new Set<string>();
  // A module's chunk: by the pages that import it at start and, where others
  // may load it later, by those too. Code a page may load later then never
  // sits in a start chunk of other pages, which would bring all of that
  // chunk's code along.
  const chunkName = (id: string) => nameOf([...(reachedBy.get(id) ?? [])], [...(loadableBy.get(id) ?? [])]);
  const grouped = (id: string) => !/\.html$/.test(id) && !pageScripts.has(id) && reachedBy.has(id);
  return {
    plugin: {
      name: 'start-chunks',
      apply: 'build',
      buildEnd() {
        reachedBy.clear();
        loadableBy.clear();
        pageScripts.clear();
        /** Marks in `marks` every module reached from `entry` through the imports `next` names. */
        const walk = (entry: string, page: string, marks: Map<string, Set<string>>, next: (id: string) => readonly string[]) => {
          const stack = [entry];
          const seen = new Set(stack);
          while (stack.length > 0) {
            const id = stack.pop()!;
            marks.set(id, (marks.get(id) ?? new Set<string>()).add(page));
            for (const other of next(id)) {
              if (seen.has(other)) continue;
              seen.add(other);
              stack.push(other);
            }
          }
        };
        for (const entry of this.getModuleIds()) {
          const info = this.getModuleInfo(entry);
          if (!info?.isEntry) continue;
          for (const script of info.importedIds) pageScripts.add(script);
          const page = entry.replace(/^.*[\\/]/, '').replace(/\.[^.]*$/, '');
          walk(entry, page, reachedBy, (id) => this.getModuleInfo(id)?.importedIds ?? []);
          walk(entry, page, loadableBy, (id) => {
            const m = this.getModuleInfo(id);
            return [...(m?.importedIds ?? []), ...(m?.dynamicallyImportedIds ?? [])];
          });
        }
      },
    },
    // One group per set of pages that import its modules at start and set
    // of pages that may load them, the larger sets first: a group takes in
    // what its modules import, and what a module imports is imported by at
    // least the same pages and loadable by at least the same, so it is
    // already placed or belongs to the same group.
    groups: (pages) => subsets(pages).flatMap((atStart) =>
      subsets(pages).filter((loadable) => atStart.every((p) => loadable.includes(p))).map((loadable) => {
        const name = nameOf(atStart, loadable);
        return { name, priority: atStart.length * 10 + loadable.length, test: (id: string) => grouped(id) && chunkName(id) === name };
      })),
  };
}

/** `start-<pages importing at start>`, followed by `-also-<pages loading later>` where there are such. */
function nameOf(atStart: string[], loadable: string[]): string {
  const later = loadable.filter((p) => !atStart.includes(p)).sort();
  return `start-${[...atStart].sort().join('-')}${later.length > 0 ? `-also-${later.join('-')}` : ''}`;
}

/** Every non-empty subset of `items`, each in the order of `items`. */
function subsets(items: string[]): string[][] {
  return items.reduce<string[][]>((sets, item) => sets.concat(sets.map((set) => [...set, item])), [[]]).filter((set) => set.length > 0);
}

const start = startChunks();
const pages = {
  index: resolve(__dirname, 'index.html'),
  lister: resolve(__dirname, 'lister.html'),
  viewerwin: resolve(__dirname, 'viewerwin.html'),
};

// Three pages, their start code in a few chunks; the output is compiled into the executable.
export default defineConfig({
  base: '/',
  plugins: [drawingFonts(), start.plugin],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    rollupOptions: {
      input: pages,
      // A page's name is its file's, as the plugin tells them apart.
      output: { codeSplitting: { groups: start.groups(Object.keys(pages)) } },
    },
  },
});
