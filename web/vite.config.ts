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

// Three pages, one shared chunk; the output is compiled into the executable.
export default defineConfig({
  base: '/',
  plugins: [drawingFonts()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    rollupOptions: {
      input: {
        index: resolve(__dirname, 'index.html'),
        lister: resolve(__dirname, 'lister.html'),
        viewerwin: resolve(__dirname, 'viewerwin.html'),
      },
    },
  },
});
