// The paint and board views in the viewer window against the real back end:
// a generated board laid out with its turned group and a note whose handler
// never runs, a Photoshop composite rendered in the page, a CLIP file
// without a preview.
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { psd } from './doc_fixtures';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { gotoViewerWindow } from './viewer_fixtures';

const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');
const fixture = (suite: string, name: string) => join(buildDir, 'tests', suite, 'fixtures', name);

describe('paint and board views', () => {
  let dir: string;
  let backend: Backend;
  let opened: OpenedPage;
  let page: Page;

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'bm-views-'));
    copyFileSync(fixture('board', 'page.pur'), join(dir, 'page.pur'));
    copyFileSync(fixture('clip', 'modes.clip'), join(dir, 'bare.clip'));
    writeFileSync(join(dir, 'art.psd'), psd(64, 32, (x) => (x < 32 ? [255, 0, 0] : [0, 0, 255])));
    backend = await startBackend();
    opened = await openPage(backend, { locale: 'en-US', path: '/viewerwin.html' });
    page = opened.page;
  });
  afterAll(async () => {
    await opened?.close();
    await backend?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it('lays a board out: the group turned with its children, the note without its handler', async () => {
    await gotoViewerWindow(page, backend, join(dir, 'page.pur'), 'page.pur');
    await expect.poll(() => page.locator('[data-testid="pur-status"]').textContent(), { timeout: 15_000 }).toBe('4 items · 1 images');
    const scene = page.locator('[data-testid="pur-scene"]');
    const img = scene.locator('img.pur-image');
    await expect.poll(() => img.evaluate((e: HTMLImageElement) => e.complete && e.naturalWidth)).toBe(40);
    // The picture's top edge runs downwards: turned 90° with its group.
    const m = await img.evaluate((e) => new DOMMatrix(getComputedStyle(e).transform));
    expect([m.a, m.b, m.c, m.d].map((v) => Math.round(v))).toEqual([0, 1, -1, 0]);
    const group = scene.locator('.pur-group');
    expect(await group.evaluate((e) => getComputedStyle(e).backgroundColor)).toBe('rgb(32, 64, 96)');
    const note = scene.locator('.pur-note');
    expect(await note.textContent()).toContain('Note');
    expect(await note.innerHTML()).not.toContain('onerror');
    expect(await page.title()).not.toBe('ran');
    expect(await scene.locator('svg.pur-drawing path').count()).toBe(1);
    // Zooming in and fitting again.
    const before = await scene.evaluate((e) => new DOMMatrix(getComputedStyle(e).transform).a);
    await page.locator('[data-testid="pur-zoom-in"]').click();
    expect(await scene.evaluate((e) => new DOMMatrix(getComputedStyle(e).transform).a)).toBeCloseTo(before * 1.25, 3);
    await page.locator('[data-testid="pur-fit"]').click();
    expect(await scene.evaluate((e) => new DOMMatrix(getComputedStyle(e).transform).a)).toBeCloseTo(before, 3);
  });

  it('shows the composite of a Photoshop document, and the CLIP text for a file without a preview', async () => {
    await gotoViewerWindow(page, backend, join(dir, 'art.psd'), 'art.psd');
    const img = page.locator('[data-testid="paint-image"]');
    await expect.poll(() => img.evaluate((e: HTMLImageElement) => e.complete && e.naturalWidth), { timeout: 15_000 }).toBe(64);
    expect(await img.getAttribute('title')).toBe('64 × 32');
    const colours = await img.evaluate((e: HTMLImageElement) => {
      const c = document.createElement('canvas');
      c.width = 64;
      c.height = 32;
      const ctx = c.getContext('2d')!;
      ctx.drawImage(e, 0, 0);
      return [Array.from(ctx.getImageData(4, 4, 1, 1).data), Array.from(ctx.getImageData(60, 4, 1, 1).data)];
    });
    // Stored as JPEG (the composite is opaque): within a step or two of the document's colours.
    colours.flat().forEach((v, i) => expect(Math.abs(v - [255, 0, 0, 255, 0, 0, 255, 255][i])).toBeLessThanOrEqual(3));

    await gotoViewerWindow(page, backend, join(dir, 'bare.clip'), 'bare.clip');
    await expect.poll(() => page.locator('[data-testid="viewer-failed"]').textContent(), { timeout: 15_000 })
      .toBe('Cannot load CLIP: CLIP file has no stored preview');
  });
});
