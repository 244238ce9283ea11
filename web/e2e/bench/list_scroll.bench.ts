// Speed of the list with a 100,000-entry folder (or BM_BENCH_ENTRIES): time from navigating to the
// first rows drawn with its steps (the back end's listing, carrying the answer,
// parsing, sorting, drawing), and frame times while scrolling, measured in Chromium.
// Figures are printed, not asserted.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { type Backend, openPage, startBackend } from '../harness';
import { invokeInPage, missing, started } from '../mainwin_tree';

// BM_BENCH_ENTRIES=1000000 measures a folder of a million entries.
const ENTRIES = Number(process.env.BM_BENCH_ENTRIES ?? 100_000);
const SCROLL_FRAMES = 600;

let folder: string;
let backend: Backend;

beforeAll(async () => {
  const root = mkdtempSync(join(tmpdir(), 'bm-bench-'));
  folder = join(root, 'big');
  mkdirSync(folder);
  for (let i = 0; i < ENTRIES; i++) writeFileSync(join(folder, `file${i}.txt`), '');
  backend = await startBackend();
}, 300_000);

afterAll(async () => {
  await backend?.stop();
  if (folder) rmSync(join(folder, '..'), { recursive: true, force: true });
});

// Frame times; a frame is late when it took half a refresh (the median) longer than one: a refresh was missed.
function summary(times: number[]) {
  const s = [...times].sort((a, b) => a - b);
  const at = (q: number) => Math.round(s[Math.min(s.length - 1, Math.floor(q * s.length))] * 10) / 10;
  const late = s.filter((t) => t > 1.5 * at(0.5)).length;
  return { frames: s.length, median: at(0.5), p95: at(0.95), max: at(1), latePercent: Math.round((1000 * late) / s.length) / 10 };
}

it(`lists and scrolls a folder of ${ENTRIES} entries`, async (ctx) => {
  const o = await openPage(backend, { locale: 'en-US' });
  // The loopback host compresses what the browser accepts; a 14 MB listing
  // would then measure the compressor, which the application window never uses.
  await o.context.setExtraHTTPHeaders({ 'Accept-Encoding': 'identity' });
  try {
    await started(o.page);
    if (missing(await invokeInPage(o.page, 'list_dir', { path: '/' }), 'list_dir')) ctx.skip();
    // The listing asked from the page as the panels ask it (packed), read as text.
    const listDir = await o.page.evaluate(async (path) => {
      const t0 = performance.now();
      const res = await fetch('/__bm/invoke/list_dir', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-BM-Window': 'main', 'X-BM-Wire': 'packed' },
        body: JSON.stringify({ path }),
      });
      const bytes = (await res.text()).length;
      return { ms: Math.round(performance.now() - t0), bytes };
    }, folder);

    await o.page.evaluate(() => (window.__bmMeasure = true));
    await o.page.keyboard.press('Control+l');
    await o.page.fill('.panel.active .path-input', folder);
    const firstRowsMs = await o.page.evaluate(async (path) => {
      const t0 = performance.now();
      document.querySelector('.panel.active .path-input')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      await new Promise<void>((done) => {
        const check = () => {
          const p = document.querySelector('.panel.active');
          if (p?.getAttribute('data-cwd') === path && p.querySelector('.row[data-ext="txt"]')) done();
          else requestAnimationFrame(check);
        };
        check();
      });
      return performance.now() - t0;
    }, folder);
    // The page's own stamps of that load (see web/src/main/panel/loadTiming.ts),
    // read as performance marks once the painted frame after the rows went in has been stamped.
    await o.page.waitForFunction(() => {
      const at = (k: string) => (performance.getEntriesByName(`bm:${k}`)[0] as PerformanceMark | undefined)?.detail ?? 0;
      return at('rows:drawn') > at('rows:sorted');
    });
    const steps = await o.page.evaluate(() => {
      const at = (k: string) => (performance.getEntriesByName(`bm:${k}`)[0] as PerformanceMark | undefined)?.detail ?? Number.NaN;
      const r = (ms: number) => Math.round(ms * 10) / 10;
      return {
        backEnd: r(at('folder:backEndMs')),
        carrying: r(at('folder:answered') - at('folder:sent') - at('folder:backEndMs')),
        parsing: r(at('folder:parsed') - at('folder:answered')),
        sorting: r(at('rows:sorted') - at('rows:sortStart')),
        drawing: r(at('rows:drawn') - at('rows:sorted')),
        longestStall: r(at('folder:longestStallMs')),
      };
    });

    const scroll = await o.page.evaluate(async (frames) => {
      const el = document.querySelector<HTMLElement>('.panel.active .rows-scroll')!;
      const times: number[] = [];
      let last = performance.now();
      for (let i = 0; i < frames; i++) {
        el.scrollTop += 600;
        await new Promise((r) => requestAnimationFrame(r));
        const now = performance.now();
        times.push(now - last);
        last = now;
      }
      return { times, rowsInDocument: el.querySelectorAll('.row').length };
    }, SCROLL_FRAMES);

    console.log(
      JSON.stringify({
        entries: ENTRIES,
        listDirMs: listDir.ms,
        replyBytes: listDir.bytes,
        navigateToFirstRowsMs: Math.round(firstRowsMs),
        steps,
        scrollFrameMs: summary(scroll.times),
        rowsInDocument: scroll.rowsInDocument,
      }),
    );
  } finally {
    await o.close();
  }
}, 300_000);
