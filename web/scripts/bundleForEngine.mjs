// Bundles one module and what it imports into a single classic script for a
// bare script engine (bench/engine_run): no modules, no page around it.
//   node scripts/bundleForEngine.mjs <entry.ts> <out.js>
import { basename, dirname, resolve } from 'node:path';
import { build } from 'vite';

const [entry, out] = process.argv.slice(2);
if (!entry || !out) {
  console.error('usage: bundleForEngine.mjs <entry.ts> <out.js>');
  process.exit(2);
}
await build({
  configFile: false,
  logLevel: 'warn',
  build: {
    lib: { entry: resolve(entry), formats: ['iife'], name: 'engineBench', fileName: () => basename(out) },
    outDir: dirname(resolve(out)),
    emptyOutDir: false,
    minify: false,
    copyPublicDir: false,
  },
});
