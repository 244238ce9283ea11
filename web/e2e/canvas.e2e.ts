// The canvas board in the main window against the real back end: new files
// on the grid without a document, a drag that writes it, both panels on one
// folder keeping each other's moves, and a document that does not read left
// exactly as it was.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Dialog, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { drag, placeOf, typeIntoLiveCard } from './canvas_board';
import { panel, stage, useStages } from './stage';

const DOC = '.brindlemoss.vcanvas';
const READY = '.panel[data-panel="0"] [data-testid="canvas-board"][data-ready="1"]';
const CANVAS_BOTH = { storage: { 'vq-viewmode-panels': JSON.stringify(['canvas', 'canvas']) }, ready: READY };
const CANVAS_LEFT = { storage: { 'vq-viewmode-panels': JSON.stringify(['canvas', 'detail']) }, ready: READY };

const board = (page: Page, side: 0 | 1) => panel(page, side).locator('[data-testid="canvas-board"][data-ready="1"]');
const card = (page: Page, side: 0 | 1, name: string) => board(page, side).locator(`[data-cv="card"][data-name="${name}"]`);

const readDoc = (dir: string) => JSON.parse(readFileSync(join(dir, DOC), 'utf8')) as { items: Record<string, { x: number; y: number }> };

describe('canvas board', () => {
  useStages(['canvas_load', 'canvas_save']);

  it('places five new files on the grid and writes no document', async (ctx) => {
    const files = Object.fromEntries(['a.txt', 'b.txt', 'c.txt', 'd.txt', 'e.txt'].map((n) => [n, n]));
    const s = await stage(() => ctx.skip(), ['canvas_load'], files, {}, CANVAS_LEFT);
    await card(s.page, 0, 'e.txt').waitFor();
    const places = await Promise.all(['a.txt', 'b.txt', 'c.txt', 'd.txt', 'e.txt'].map((n) => placeOf(card(s.page, 0, n))));
    expect(places).toEqual([{ x: 0, y: 0 }, { x: 176, y: 0 }, { x: 352, y: 0 }, { x: 0, y: 194 }, { x: 176, y: 194 }]);
    // Fitting the view is no change: well past the save delay, still no document.
    await s.page.waitForTimeout(1500);
    expect(existsSync(join(s.left, DOC))).toBe(false);
  });

  it('writes the document when a card is dragged', async (ctx) => {
    const s = await stage(() => ctx.skip(), ['canvas_load', 'canvas_save'], { 'one.txt': '1', 'two.txt': '2' }, {}, CANVAS_LEFT);
    const one = card(s.page, 0, 'one.txt');
    await one.waitFor();
    const before = await placeOf(one);
    await drag(s.page, one, 0, 150);
    await expect.poll(() => existsSync(join(s.left, DOC)), { timeout: 5000 }).toBe(true);
    const after = await placeOf(one);
    expect(after.y).toBeGreaterThan(before.y + 50);
    await expect.poll(() => readDoc(s.left).items['one.txt'], { timeout: 5000 }).toEqual(after);
    expect(readDoc(s.left).items['two.txt']).toEqual(await placeOf(card(s.page, 0, 'two.txt')));
  });

  it('keeps the moves of both panels on one folder', async (ctx) => {
    const s = await stage(() => ctx.skip(), ['canvas_load', 'canvas_save'], { 'a.txt': 'a', 'b.txt': 'b' }, {}, CANVAS_BOTH);
    // The right panel goes to the left folder.
    await board(s.page, 1).click({ position: { x: 300, y: 300 } });
    await s.page.keyboard.press('Control+l');
    await s.page.fill('.panel[data-panel="1"] .path-input', s.left);
    await s.page.keyboard.press('Enter');
    await expect.poll(() => panel(s.page, 1).getAttribute('data-cwd')).toBe(s.left);
    await card(s.page, 1, 'b.txt').waitFor();
    await card(s.page, 0, 'a.txt').waitFor();

    await drag(s.page, card(s.page, 0, 'a.txt'), 0, 160);
    const a = await placeOf(card(s.page, 0, 'a.txt'));
    await drag(s.page, card(s.page, 1, 'b.txt'), 0, 200);
    const b = await placeOf(card(s.page, 1, 'b.txt'));
    await expect.poll(() => existsSync(join(s.left, DOC)) && readDoc(s.left).items, { timeout: 5000 })
      .toEqual({ 'a.txt': a, 'b.txt': b });
    // Each board shows the other's move as well.
    await expect.poll(() => placeOf(card(s.page, 1, 'a.txt'))).toEqual(a);
    await expect.poll(() => placeOf(card(s.page, 0, 'b.txt'))).toEqual(b);
  });

  it('asks before a live text card with unsaved edits closes or its folder is left', async (ctx) => {
    const s = await stage(() => ctx.skip(), ['canvas_load', 'canvas_save', 'read_text_enc'], { 'note.txt': 'first line\n' }, {}, CANVAS_LEFT);
    const c = card(s.page, 0, 'note.txt');
    await typeIntoLiveCard(s.page, board(s.page, 0), c, 'second ');
    const asked: string[] = [];
    const refuse = (d: Dialog) => {
      asked.push(d.message());
      void d.dismiss();
    };
    // Leaving the folder from outside the board (the path bar) asks too.
    s.page.once('dialog', refuse);
    await panel(s.page, 0).locator('.path-edit').click();
    await s.page.fill('.panel[data-panel="0"] .path-input', s.right);
    await s.page.keyboard.press('Enter');
    await expect.poll(() => asked.length).toBe(1);
    expect(await panel(s.page, 0).getAttribute('data-cwd')).toBe(s.left);
    s.page.once('dialog', refuse);
    await c.locator('[data-cv="card-live"]').click();
    await expect.poll(() => asked.length).toBe(2);
    // Refused: the card and its edits stay.
    expect(await c.locator('.cm-content').textContent()).toContain('second');
    s.page.once('dialog', (d) => void d.accept());
    await c.locator('[data-cv="card-live"]').click();
    await expect.poll(() => c.locator('.cm-content').count()).toBe(0);
    expect(readFileSync(join(s.left, 'note.txt'), 'utf8')).toBe('first line\n');
  });

  it('leaves a document that does not read exactly as it was, and says so', async (ctx) => {
    const corrupt = Buffer.from('{"version":1,"items":{"a.txt":{"x":1,"y":2}} trailing', 'utf8');
    const s = await stage(() => ctx.skip(), ['canvas_load', 'canvas_save'], { 'a.txt': 'a', 'b.txt': 'b' }, {}, {
      ...CANVAS_LEFT,
      before: (l) => writeFileSync(join(l, DOC), corrupt),
    });
    const a = card(s.page, 0, 'a.txt');
    await a.waitFor();
    await expect.poll(() => board(s.page, 0).locator('[data-testid="canvas-blocked"]').count()).toBe(1);
    await expect.poll(() => s.page.locator('.toast').filter({ hasText: '캔버스 문서' }).count()).toBeGreaterThan(0);
    await drag(s.page, a, 120, 0);
    await s.page.keyboard.press('Control+z');
    await drag(s.page, a, 0, 120);
    await s.page.waitForTimeout(1500);
    expect(readFileSync(join(s.left, DOC)).equals(corrupt)).toBe(true);
  });
});
