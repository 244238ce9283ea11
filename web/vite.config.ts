import { resolve } from 'node:path';
import { defineConfig } from 'vite';

// Three pages, one shared chunk; the output is compiled into the executable.
export default defineConfig({
  base: '/',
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
