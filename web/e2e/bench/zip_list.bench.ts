// Listing a ZIP archive of 100,000 entries (BM_BENCH_ENTRIES) as the page
// receives it (asked from the page over the command route, packed, read and
// turned into records) against `unzip -Z1`, in alternating rounds
// (BM_BENCH_ROUNDS, default 5); the medians, their ratio and the system's
// load are printed, and the paths must come as unzip prints them. Figures
// are printed, not asserted.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { ArchiveEntry } from '../../src/api/records';
import { type PackedArchive, unpackArchive } from '../../src/shell/packedArchive';
import { type Backend, openPage, startBackend } from '../harness';
import { invokeInPage, missing, started } from '../mainwin_tree';

const ENTRIES = Number(process.env.BM_BENCH_ENTRIES ?? 100_000);
const ROUNDS = Number(process.env.BM_BENCH_ROUNDS ?? 5);

let root: string;
let archive: string;
let backend: Backend;

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'bm-zip-bench-'));
  const folder = join(root, 'many');
  for (let i = 0; i < ENTRIES; i++) {
    if (i % 500 === 0) mkdirSync(join(folder, `d${i / 500}`), { recursive: true });
    writeFileSync(join(folder, `d${Math.floor(i / 500)}`, `f${i}.bin`), `small file number ${i}\n`);
  }
  archive = join(root, 'many.zip');
  execFileSync('zip', ['-q', '-r', '-6', archive, 'many'], { cwd: root });
  rmSync(folder, { recursive: true, force: true });
  backend = await startBackend();
}, 600_000);

afterAll(async () => {
  await backend?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

const median = (values: number[]) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function unzipNames(): { ms: number; names: string[] } {
  const t0 = performance.now();
  const out = execFileSync('unzip', ['-Z1', '--', archive], { maxBuffer: 1 << 30 }).toString();
  const ms = performance.now() - t0;
  return { ms, names: out.split('\n').filter((n) => n !== '').map((n) => n.replace(/\/+$/, '')) };
}

it(`lists an archive of ${ENTRIES} entries as the page receives it`, async (ctx) => {
  const o = await openPage(backend, { locale: 'en-US' });
  // The application window never compresses its answers; neither does this.
  await o.context.setExtraHTTPHeaders({ 'Accept-Encoding': 'identity' });
  try {
    await started(o.page);
    if (missing(await invokeInPage(o.page, 'zip_list', { archivePath: archive }), 'zip_list')) ctx.skip();
    // The page's part: asking, carrying and parsing the packed answer, timed in the page.
    const ask = () =>
      o.page.evaluate(async (archivePath) => {
        const t0 = performance.now();
        const res = await fetch('/__bm/invoke/zip_list', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-BM-Window': 'main', 'X-BM-Wire': 'packed' },
          body: JSON.stringify({ archivePath }),
        });
        const text = await res.text();
        JSON.parse(text);
        return { ms: performance.now() - t0, text };
      }, archive);
    const ours: number[] = [];
    const theirs: number[] = [];
    let received = '';
    let expected: string[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      const answer = await ask();
      // Turning the packed fields into records, as the page does after parsing
      // (a build that answers plain JSON has its records once parsed).
      const reply = JSON.parse(answer.text) as { entries?: PackedArchive; ok?: ArchiveEntry[] };
      const t0 = performance.now();
      const records = reply.entries ? await unpackArchive(reply.entries) : (reply.ok ?? []);
      ours.push(answer.ms + performance.now() - t0);
      received = JSON.stringify(records.map((r) => r.path));
      const unzip = unzipNames();
      theirs.push(unzip.ms);
      expected = unzip.names;
    }
    const same = received === JSON.stringify(expected);
    const [a, b] = [median(ours), median(theirs)];
    console.log(
      `zip_list ${ENTRIES} entries as the page receives it: ${a.toFixed(1)} ms, unzip -Z1 ${b.toFixed(1)} ms, ` +
        `ratio ${(a / b).toFixed(3)}, ${same ? 'names equal' : 'NAMES DIFFER'}, load ${loadavg().map((l) => l.toFixed(2)).join(' ')}`,
    );
    expect(same).toBe(true);
  } finally {
    await o.close();
  }
});
