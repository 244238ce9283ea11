// Frame times of a canvas board of 2,000 cards (or BM_BENCH_CARDS) in
// Chromium: panning with the middle button and zooming with the wheel, at
// the fitted view (every card drawn) and at full size (most cards culled).
// Figures are printed, not asserted.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { type Backend, openPage, startBackend } from '../harness';
import { started } from '../mainwin_tree';

const CARDS = Number(process.env.BM_BENCH_CARDS ?? 2000);
const FRAMES = 240;

let root: string;
let folder: string;
let backend: Backend;

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'bm-bench-canvas-'));
  folder = join(root, 'board');
  mkdirSync(folder);
  for (let i = 0; i < CARDS; i++) writeFileSync(join(folder, `card${String(i).padStart(5, '0')}.dat`), '');
  backend = await startBackend({ args: [`/l=${folder}`, `/r=${root}`, '/p=L'] });
}, 300_000);

afterAll(async () => {
  await backend?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

function summary(times: number[]) {
  const s = [...times].sort((a, b) => a - b);
  const at = (q: number) => Math.round(s[Math.min(s.length - 1, Math.floor(q * s.length))] * 10) / 10;
  const late = s.filter((t) => t > 1.5 * at(0.5)).length;
  return { frames: s.length, median: at(0.5), p95: at(0.95), max: at(1), latePercent: Math.round((1000 * late) / s.length) / 10 };
}

/** Frame times while `step(i)` runs once per frame in the page. */
const measure = (kind: 'pan' | 'zoom' | 'idle', frames: number) => `(async () => {
  const board = document.querySelector('.panel[data-panel="0"] [data-testid="canvas-board"]');
  const r = board.getBoundingClientRect();
  const cx = r.left + r.width / 2, cy = r.top + r.height / 2;
  const times = [];
  if (${kind === 'pan'}) board.dispatchEvent(new PointerEvent('pointerdown', { button: 1, buttons: 4, clientX: cx, clientY: cy, bubbles: true, pointerId: 1 }));
  let last = performance.now();
  for (let i = 0; i < ${frames}; i++) {
    if (${kind === 'idle'}) {
      // Nothing: the frame rate of the machine as it is now.
    } else if (${kind === 'pan'}) {
      const a = i / 20;
      window.dispatchEvent(new PointerEvent('pointermove', { buttons: 4, clientX: cx + 300 * Math.sin(a), clientY: cy + 200 * Math.cos(a), bubbles: true, pointerId: 1 }));
    } else {
      board.dispatchEvent(new WheelEvent('wheel', { deltaY: Math.floor(i / 30) % 2 === 0 ? -100 : 100, clientX: cx, clientY: cy, bubbles: true, cancelable: true }));
    }
    await new Promise((done) => requestAnimationFrame(done));
    const now = performance.now();
    times.push(now - last);
    last = now;
  }
  if (${kind === 'pan'}) window.dispatchEvent(new PointerEvent('pointerup', { button: 1, clientX: cx, clientY: cy, bubbles: true, pointerId: 1 }));
  await new Promise((done) => setTimeout(done, 400));
  return { times, drawn: board.querySelectorAll('[data-cv="card"]').length };
})()`;

it(`pans and zooms a board of ${CARDS} cards`, async () => {
  const o = await openPage(backend, { locale: 'en-US' });
  try {
    await started(o.page);
    await o.page.evaluate(() => localStorage.setItem('vq-viewmode-panels', JSON.stringify(['canvas', 'detail'])));
    await o.page.reload();
    await started(o.page);
    const board = '.panel[data-panel="0"] [data-testid="canvas-board"][data-ready="1"]';
    await o.page.waitForSelector(board, { timeout: 60_000 });
    await o.page.waitForFunction((n) => document.querySelectorAll('[data-cv="card"]').length >= Math.min(n, 1), CARDS);
    await o.page.waitForTimeout(1000);
    const report: Record<string, unknown> = { cards: CARDS };
    // The same page doing nothing: what a frame costs on this machine at this moment.
    report.idle = summary(((await o.page.evaluate(measure('idle', FRAMES))) as { times: number[] }).times);
    const fitted = (await o.page.evaluate(measure('pan', FRAMES))) as { times: number[]; drawn: number };
    report.panFitted = { ...summary(fitted.times), cardsDrawn: fitted.drawn };
    const zoom = (await o.page.evaluate(measure('zoom', FRAMES))) as { times: number[]; drawn: number };
    report.zoom = { ...summary(zoom.times), cardsDrawn: zoom.drawn };
    // Full size: the toolbar's zoom until the scale is near 1.
    await o.page.evaluate(() => {
      const b = document.querySelector('.panel[data-panel="0"] [data-testid="canvas-board"]')!;
      for (let i = 0; i < 12; i++) b.querySelector<HTMLButtonElement>('[data-testid="cv-zoom-in"]')!.click();
    });
    await o.page.waitForTimeout(600);
    const near = (await o.page.evaluate(measure('pan', FRAMES))) as { times: number[]; drawn: number };
    report.panFullSize = { ...summary(near.times), cardsDrawn: near.drawn };
    console.log(JSON.stringify(report));
  } finally {
    await o.close();
  }
}, 300_000);
