import { readFileSync, readdirSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { type Plugin, defineConfig } from 'vite';

/** The drawing component's fonts, served from the page assets at /excalidraw-assets/ (never from the network). */
function drawingFonts(): Plugin {
  const fonts = resolve(__dirname, 'node_modules/@excalidraw/excalidraw/dist/prod/fonts');
  const files = (dir: string): string[] => readdirSync(dir, { withFileTypes: true })
    .flatMap((e) => (e.isDirectory() ? files(join(dir, e.name)) : [join(dir, e.name)]));
  return {
    name: 'drawing-fonts',
    apply: 'build',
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
