// The thumbnail view against the real back end: a large picture's tile
// shows the reduced copy from the thumbnail cache, not the whole file; a
// CLIP paint file's tile shows the preview the document keeps, and so does a
// SketchUp model's.
import { execFileSync } from 'node:child_process';
import { copyFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { panel, stage, useStages } from './stage';

useStages(['list_dir', 'thumb_get', 'psd_thumb', 'skp_thumb']);

const MAKE_SKP = resolve(__dirname, '../../tests/models/make_skp.py');
const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');
/** The CLIP documents the reader's suite generates at build time. */
const clipFixture = (name: string) => join(buildDir, 'tests', 'clip', 'fixtures', name);

/** A 24-bit BMP of w × h (rows bottom-up), large enough to go through the back end. */
function bmp(w: number, h: number): Buffer {
  const stride = Math.ceil((w * 3) / 4) * 4;
  const out = Buffer.alloc(54 + stride * h);
  out.write('BM', 0, 'latin1');
  out.writeUInt32LE(out.length, 2);
  out.writeUInt32LE(54, 10);
  out.writeUInt32LE(40, 14);
  out.writeInt32LE(w, 18);
  out.writeInt32LE(h, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(24, 28);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) out.writeUIntLE(((x * 255) / w) | (((y * 255) / h) << 8), 54 + y * stride + x * 3, 3);
  }
  return out;
}

describe('thumbnail view', () => {
  it('a large picture tile loads its reduced copy and shows the picture size', async ({ skip }) => {
    const s = await stage(skip, ['thumb_get'], { 'small.txt': 'x' }, {}, {
      before: (left) => writeFileSync(join(left, 'wide.bmp'), bmp(900, 600)),
    });
    await s.page.keyboard.press('Control+3');
    const tile = panel(s.page, 0).locator('.tile', { hasText: 'wide.bmp' });
    const img = tile.locator('img');
    await expect.poll(async () => decodeURIComponent((await img.getAttribute('src')) ?? ''), { timeout: 15_000 })
      .toMatch(/\/thumbs\/i[0-9a-f]{32}\.jpg$/);
    await expect.poll(() => img.evaluate((e: HTMLImageElement) => e.naturalWidth)).toBe(512);
    await expect.poll(() => tile.locator('.tile-dim').textContent()).toBe('900×600');
  });

  it('a CLIP file shows its stored preview with the canvas size; one without a preview keeps its icon', async ({ skip }) => {
    const s = await stage(skip, ['psd_thumb'], { 'small.txt': 'x' }, {}, {
      before: (left) => {
        copyFileSync(clipFixture('layers.clip'), join(left, 'paint.clip'));
        copyFileSync(clipFixture('modes.clip'), join(left, 'bare.clip'));
      },
    });
    await s.page.keyboard.press('Control+3');
    const tile = panel(s.page, 0).locator('.tile', { hasText: 'paint.clip' });
    const img = tile.locator('img');
    await expect.poll(async () => decodeURIComponent((await img.getAttribute('src')) ?? ''), { timeout: 15_000 })
      .toMatch(/\/thumbs\/p[0-9a-f]{32}\.png$/);
    await expect.poll(() => img.evaluate((e: HTMLImageElement) => e.complete && e.naturalWidth)).toBe(3);
    await expect.poll(() => tile.locator('.tile-dim').textContent()).toBe('300×260');
    const bare = panel(s.page, 0).locator('.tile', { hasText: 'bare.clip' });
    await expect.poll(() => bare.locator('.ico').count(), { timeout: 15_000 }).toBe(1);
    expect(await bare.locator('img').count()).toBe(0);
  });

  it('a SketchUp model tile shows the preview stored in the file', async ({ skip }) => {
    const s = await stage(skip, ['skp_thumb'], { 'small.txt': 'x' }, {}, {
      before: (left) => execFileSync('python3', [MAKE_SKP, 'sample', join(left, 'house.skp')]),
    });
    await s.page.keyboard.press('Control+3');
    const img = panel(s.page, 0).locator('.tile', { hasText: 'house.skp' }).locator('img');
    await expect.poll(async () => decodeURIComponent((await img.getAttribute('src')) ?? ''), { timeout: 15_000 })
      .toMatch(/\/thumbs\/s[0-9a-f]{32}\.png$/);
    await expect.poll(() => img.evaluate((e: HTMLImageElement) => e.naturalWidth)).toBe(8);
  });

  it('the mesh of a SketchUp model arrives as raw bytes through the loopback host', async ({ skip }) => {
    const s = await stage(skip, ['skp_mesh'], {}, {}, {
      before: (left) => execFileSync('python3', [MAKE_SKP, 'sample', join(left, 'house.skp')]),
    });
    const answer = await s.page.evaluate(async (path) => {
      const res = await fetch('/__bm/invoke/skp_mesh', {
        method: 'POST', credentials: 'same-origin',
        headers: { 'Content-Type': 'application/json', 'X-BM-Window': 'main' }, body: JSON.stringify({ path }),
      });
      const bytes = await res.arrayBuffer();
      const view = new DataView(bytes);
      // The first group: colour, no layers, no texture, then its positions read in place as floats.
      const count = view.getUint32(16, true);
      const positions = new Float32Array(bytes, 20, count);
      return { type: res.headers.get('Content-Type'), groups: view.getUint32(0, true), count, first: Array.from(positions.slice(0, 3)) };
    }, join(s.left, 'house.skp'));
    expect(answer.type).toMatch(/^application\/octet-stream/);
    expect(answer.groups).toBe(7);
    expect(answer.count).toBe(27);
    expect(answer.first.every((v) => Number.isFinite(v))).toBe(true);
  });
});
