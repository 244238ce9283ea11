// Prints the JavaScript bytes the main page loads at start: its entry script
// and every chunk the built index.html preloads. Usage: node scripts/startupBytes.mjs <dist>
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

const dist = process.argv[2] ?? 'dist';
const html = readFileSync(join(dist, 'index.html'), 'utf8');
const scripts = [...html.matchAll(/<(?:script[^>]*\bsrc|link[^>]*rel="modulepreload"[^>]*\bhref)="([^"]+\.js)"/g)].map((m) => m[1]);
let total = 0;
for (const src of new Set(scripts)) {
  const size = statSync(join(dist, src.replace(/^\//, ''))).size;
  total += size;
  console.log(`${size}\t${src}`);
}
console.log(`${total}\ttotal`);
