// Time until the 3D view has drawn a model in Chromium (software WebGL):
// the first model of a fresh page (the view's code, the renderer and its
// shaders all cold), then once more in the same browser (its cache warm). From the
// address given to the viewer window until the frame after the view says
// it is ready. Figures are printed, not asserted.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, it } from 'vitest';
import { obj } from '../doc_fixtures';
import { type Backend, openPage, startBackend } from '../harness';

const ROUNDS = Number(process.env.BM_BENCH_ROUNDS ?? 5);

let dir: string;
let backend: Backend;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'bm-bench-model-'));
  writeFileSync(join(dir, 'cube.obj'), obj());
  backend = await startBackend({ args: [`/l=${dir}`] });
});

afterAll(async () => {
  await backend?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

/** Milliseconds from opening the viewer window on the model until its first frame after it is ready. */
async function viewOnce(page: Page): Promise<number> {
  const url = new URL(`/viewerwin.html?token=${backend.token}`, backend.baseUrl);
  url.searchParams.set('path', join(dir, 'cube.obj'));
  url.searchParams.set('name', 'cube.obj');
  const start = Date.now();
  await page.goto(url.toString());
  await page.locator('[data-testid="viewer-model"][data-mode="solid"]').waitFor({ timeout: 120_000 });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return Date.now() - start;
}

it('first model view', async () => {
  const cold: number[] = [];
  const warm: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    const opened = await openPage(backend, { locale: 'en-US', path: '/viewerwin.html' });
    try {
      cold.push(await viewOnce(opened.page));
      warm.push(await viewOnce(opened.page));
    } finally {
      await opened.close();
    }
  }
  const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log(JSON.stringify({ bench: 'model_first_view', rounds: ROUNDS, coldMedianMs: median(cold), warmMedianMs: median(warm), cold, warm }));
});
