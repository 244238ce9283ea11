// Speed of the thumbnail view on a folder of 16 mixed files (pictures, PSD,
// CLIP, PDF, models, code, Markdown), measured in Chromium against the real
// back end: from the view showing the folder until every tile holds its
// picture (the page's own mark "bm:tiles:drawnMs"). Cold: a fresh back end
// and page; warm: the page opened again on the same back end, the thumbnail
// disk cache filled by the cold run. BM_BENCH_ROUNDS rounds (5), medians printed.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { openPage, startBackend } from '../harness';

const ROUNDS = Number(process.env.BM_BENCH_ROUNDS ?? 5);
const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../../build');
const repo = resolve(__dirname, '../../..');

async function tilesDrawn(page: Page): Promise<{ ms: number; pictures: number }> {
  await page.locator('.app[data-started="1"]').waitFor();
  await page.locator('.panel[data-panel="0"] .row[data-index="1"]').waitFor();
  await page.evaluate(() => (window.__bmMeasure = true));
  await page.keyboard.press('Control+3');
  await page.waitForFunction(() => performance.getEntriesByName('bm:tiles:drawnMs').length > 0, null, { timeout: 90_000 });
  return page.evaluate(() => {
    const at = (name: string) => (performance.getEntriesByName(`bm:${name}`)[0] as PerformanceMark).detail as number;
    return { ms: at('tiles:drawnMs'), pictures: at('tiles:pictures') };
  });
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

it('draws the tiles of 16 mixed files, cold and warm', async () => {
  const runs: { cold: number; warm: number; pictures: number[] }[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const root = mkdtempSync(join(tmpdir(), 'bm-bench-tiles-'));
    const folder = join(root, 'mixed');
    execFileSync('python3', [join(repo, 'tests/shell/make_mixed_folder.py'), 'tiles', folder, join(buildDir, 'tests/clip/fixtures/layers.clip')]);
    // BM_BENCH_EXECUTABLE measures another build of the back end (an earlier one, to compare).
    const backend = await startBackend({ args: [`/l=${folder}`], executable: process.env.BM_BENCH_EXECUTABLE });
    try {
      const cold = await openPage(backend, { locale: 'en-US' });
      const first = await tilesDrawn(cold.page);
      await cold.close();
      const warm = await openPage(backend, { locale: 'en-US' });
      const second = await tilesDrawn(warm.page);
      await warm.close();
      runs.push({ cold: first.ms, warm: second.ms, pictures: [first.pictures, second.pictures] });
    } finally {
      await backend.stop();
      rmSync(root, { recursive: true, force: true });
    }
  }
  console.log(JSON.stringify({
    browser: 'chromium', tiles: 16, rounds: runs.length,
    coldMs: median(runs.map((r) => r.cold)), warmMs: median(runs.map((r) => r.warm)),
    pictures: runs.map((r) => r.pictures),
  }));
}, 900_000);
