// Drawings and pictures of the canvas board against the real back end: a pen
// drawing that is still there after a reload, a snapshot of a wide board at
// the export's size, and the document written byte for byte.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { answerDialog } from './settings_page';
import { panel, stage, useStages } from './stage';

const DOC = '.brindlemoss.vcanvas';
const READY = '.panel[data-panel="0"] [data-testid="canvas-board"][data-ready="1"]';
const CANVAS_LEFT = { storage: { 'vq-viewmode-panels': JSON.stringify(['canvas', 'detail']) }, ready: READY };

const board = (page: Page) => panel(page, 0).locator('[data-testid="canvas-board"][data-ready="1"]');
const readDoc = (dir: string) => JSON.parse(readFileSync(join(dir, DOC), 'utf8'));

/** Width and height from a PNG file's header. */
function pngSize(path: string): { width: number; height: number } {
  const b = readFileSync(path);
  expect(b.subarray(1, 4).toString('latin1')).toBe('PNG');
  return { width: b.readUInt32BE(16), height: b.readUInt32BE(20) };
}

/** Runs an item of the board's "캔버스" submenu from the context menu on empty board space. */
async function canvasMenu(page: Page, item: string) {
  const box = (await board(page).boundingBox())!;
  await page.mouse.click(box.x + box.width - 30, box.y + box.height - 30, { button: 'right' });
  await page.locator('.ctx-menu .ctx-item', { hasText: '캔버스' }).hover();
  await page.locator('.ctx-menu .ctx-item', { hasText: item }).click();
}

describe('canvas drawings and export', () => {
  useStages(['canvas_load', 'canvas_save', 'save_png']);

  it('keeps a pen drawing after a reload', async (ctx) => {
    const s = await stage(() => ctx.skip(), ['canvas_load', 'canvas_save'], { 'a.txt': 'a' }, {}, CANVAS_LEFT);
    await board(s.page).locator('[data-cv="card"]').first().waitFor();
    await board(s.page).locator('[data-testid="cv-draw"]').click();
    const layer = board(s.page).locator('.cv-pen-layer');
    await layer.waitFor();
    const box = (await layer.boundingBox())!;
    const x0 = box.x + box.width / 2;
    const y0 = box.y + box.height / 2 + 40;
    await s.page.mouse.move(x0, y0);
    await s.page.mouse.down();
    for (let i = 1; i <= 10; i++) await s.page.mouse.move(x0 + i * 8, y0 + (i % 2) * 6);
    await s.page.mouse.up();
    await s.page.keyboard.press('Escape');
    await expect.poll(() => existsSync(join(s.left, DOC)) && readDoc(s.left).draws.length, { timeout: 5000 }).toBe(1);
    const saved = readDoc(s.left).draws[0];
    expect(saved.strokes).toHaveLength(1);
    expect(saved.strokes[0]).toMatchObject({ color: '#ff8a8a', size: 4 });
    expect(saved.strokes[0].pts.length).toBeGreaterThanOrEqual(6 * 3);

    await s.page.reload();
    await s.page.locator(READY).waitFor();
    const drawn = board(s.page).locator(`[data-drawing="${saved.id}"] path`);
    await expect.poll(() => drawn.count()).toBe(1);
    expect(readDoc(s.left).draws).toEqual([saved]);
  });

  it('exports a 3,000 × 500 board as a 4096 × 728 picture', async (ctx) => {
    const s = await stage(() => ctx.skip(), ['canvas_load', 'save_png'], { 'a.txt': 'a', 'b.txt': 'b' }, {}, {
      ...CANVAS_LEFT,
      before: (l) => writeFileSync(join(l, DOC), JSON.stringify({
        version: 1, items: { 'a.txt': { x: 0, y: 0 }, 'b.txt': { x: 2840, y: 322 } }, groups: [], notes: [], edges: [], draws: [],
      })),
    });
    await board(s.page).locator('[data-cv="card"][data-name="b.txt"]').waitFor();
    const out = join(s.right, 'snapshot.png');
    await answerDialog(s.page, 'save', out);
    await canvasMenu(s.page, '스냅샷 PNG로 내보내기 (전체)');
    await expect.poll(() => existsSync(out), { timeout: 10_000 }).toBe(true);
    expect(pngSize(out)).toEqual({ width: 4096, height: 728 });
  });

  it('writes the document back byte for byte, Korean text and UTF-8 names included', async (ctx) => {
    const names = ['사진 ① é.txt', '노트.md'];
    const original = {
      version: 1,
      viewport: { scale: 1, ox: 40, oy: 30 },
      items: { '사진 ① é.txt': { x: 0, y: 0 }, '노트.md': { x: 400, y: 0, w: 200, h: 100 } },
      groups: [{ id: 'grp_a_1', x: -30, y: -60, w: 700, h: 300, label: '묶음 "하나"', color: '#7fb8ff' }],
      notes: [{ id: 'note_a_2', x: 0, y: 400, w: 200, h: 120, text: '한국어 노트\n둘째 줄 🎨' }],
      edges: [{ id: 'edge_a_3', from: 'file:사진 ① é.txt', to: 'obj:note_a_2', fromSide: 'bottom', toSide: 'top', label: '연결' }],
      draws: [{ id: 'draw_a_4', x: 700, y: 400, w: 30.5, h: 40.25, strokes: [{ color: '#ff8a8a', size: 4, pts: [3, 3, 1, 20.5, 30.25, 0.5] }] }],
    };
    const s = await stage(() => ctx.skip(), ['canvas_load', 'canvas_save'], Object.fromEntries(names.map((n) => [n, n])), {}, {
      ...CANVAS_LEFT,
      before: (l) => writeFileSync(join(l, DOC), JSON.stringify(original)),
    });
    const c = board(s.page).locator(`[data-cv="card"][data-name="${names[0]}"]`);
    await c.waitFor();
    const b = (await c.locator('.cv-name').boundingBox())!;
    await s.page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
    await s.page.mouse.down();
    for (let i = 1; i <= 5; i++) await s.page.mouse.move(b.x + b.width / 2, b.y + b.height / 2 + i * 30);
    await s.page.mouse.up();
    const moved = () => readDoc(s.left).items['사진 ① é.txt'];
    await expect.poll(() => moved().y, { timeout: 5000 }).toBeGreaterThan(50);
    const expected = { ...original, items: { ...original.items, '사진 ① é.txt': moved() } };
    expect(readFileSync(join(s.left, DOC)).equals(Buffer.from(JSON.stringify(expected), 'utf8'))).toBe(true);
  });
});
