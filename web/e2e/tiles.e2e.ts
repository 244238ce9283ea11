// The thumbnail view's tiles against the real back end: a PDF's first page,
// a Photoshop composite, a model and a video frame rendered in the page, a
// CSV table, Markdown and highlighted code; after a reload the rendered
// pictures come from the disk cache instead of a second render.
import { execFileSync } from 'node:child_process';
import { statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pdf, psd, stl } from './doc_fixtures';
import { png } from './viewer_fixtures';
import { invoke, panel, stage, useStages } from './stage';

useStages(['list_dir', 'thumb_put', 'thumb_find', 'psd_thumb']);

const tile = (page: Page, name: string) => panel(page, 0).locator('.tile', { hasText: name });
const srcOf = (page: Page, name: string, testId: string) => tile(page, name).locator(`[data-testid="${testId}"]`).getAttribute('src');
const loaded = (page: Page, name: string, testId: string) =>
  tile(page, name).locator(`[data-testid="${testId}"]`).evaluate((e: HTMLImageElement) => e.complete && e.naturalWidth);

describe('tiles', () => {
  it('PDF, PSD, MP4, CSV, Markdown and code tiles draw, and the rendered ones come from the disk cache after a reload', async ({ skip }) => {
    const s = await stage(skip, ['thumb_put'], {
      'table.csv': 'name,note\n"Kim, J",hello\n',
      'notes.md': '# Heading\n\nSome *text*.\n',
      'main.js': 'const answer = 42; // the answer\n',
      'tetra.stl': stl(),
    }, {}, {
      before: (left) => {
        writeFileSync(join(left, 'doc.pdf'), pdf());
        writeFileSync(join(left, 'art.psd'), psd(64, 32, (x) => (x < 32 ? [255, 0, 0] : [0, 0, 255])));
        execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc=size=64x48:rate=10', '-t', '2', '-pix_fmt', 'yuv420p',
          '-c:v', 'libx264', join(left, 'clip.mp4')]);
      },
    });
    const page = s.page;
    await page.keyboard.press('Control+3');
    const t = { timeout: 20_000 };
    await expect.poll(() => loaded(page, 'doc.pdf', 'tile-pdf'), t).toBe(480);
    expect(await srcOf(page, 'doc.pdf', 'tile-pdf')).toMatch(/^data:image\/png/);
    await expect.poll(() => loaded(page, 'art.psd', 'tile-psd'), t).toBe(64);
    expect(await tile(page, 'art.psd').locator('.tile-dim').textContent()).toBe('64×32');
    await expect.poll(() => tile(page, 'clip.mp4').locator('.tile-dim').textContent(), t).toBe('64×48 · 0:02');
    expect(await tile(page, 'table.csv').locator('[data-testid="tile-csv"] td').allTextContents()).toEqual(['Kim, J', 'hello']);
    expect(await tile(page, 'notes.md').locator('[data-testid="tile-markdown"] h1').textContent()).toBe('Heading');
    await expect.poll(() => loaded(page, 'tetra.stl', 'tile-model'), t).toBe(256);
    expect(await tile(page, 'main.js').locator('[data-testid="tile-code"] .tok-keyword').first().textContent()).toBe('const');

    // The video frame reaches the disk cache once the video has data.
    // The three rendered pictures (page, composite, video frame) reach the disk cache under their tile keys.
    const stored = async (prefix: string, name: string) => {
      const path = join(s.left, name);
      return (await invoke(s.backend, 'thumb_find', { key: `${prefix}:${path}:${Math.floor(statSync(path).mtimeMs)}` })).ok ?? null;
    };
    for (const [prefix, name] of [['pdf', 'doc.pdf'], ['psd', 'art.psd'], ['vid', 'clip.mp4'], ['mdl', 'tetra.stl']]) {
      await expect.poll(() => stored(prefix, name), t).not.toBeNull();
    }
    await page.reload();
    await page.locator('.app[data-started="1"]').waitFor();
    await expect.poll(() => loaded(page, 'doc.pdf', 'tile-pdf'), t).toBe(480);
    expect(decodeURIComponent((await srcOf(page, 'doc.pdf', 'tile-pdf')) ?? '')).toMatch(/\/thumbs\/[^/]+\.png$/);
    await expect.poll(() => loaded(page, 'art.psd', 'tile-psd'), t).toBe(64);
    expect(decodeURIComponent((await srcOf(page, 'art.psd', 'tile-psd')) ?? '')).toMatch(/\/thumbs\/[^/]+\.(png|jpg)$/);
    expect(await tile(page, 'art.psd').locator('.tile-dim').textContent()).toBe('64×32');
    await expect.poll(() => loaded(page, 'clip.mp4', 'tile-video-frame'), t).toBe(64);
    await expect.poll(() => loaded(page, 'tetra.stl', 'tile-model'), t).toBe(256);
    expect(decodeURIComponent((await srcOf(page, 'tetra.stl', 'tile-model')) ?? '')).toMatch(/\/thumbs\/[^/]+\.png$/);
    expect(await tile(page, 'clip.mp4').locator('.tile-dim').textContent()).toBe('64×48 · 0:02');
  }, 120_000);

  it('a Markdown tile is rendered as the previews render it, legible, with a picture beside the file; files without a picture show their kind glyph', async ({ skip }) => {
    const s = await stage(skip, [], {
      'notes.md': '# Notes\n\n![small](pic.png)\n\nBody text.\n',
      'pack.zip': 'PK',
      'tool.exe': 'MZ',
      'data.bin': 'x',
    }, {}, { before: (left) => writeFileSync(join(left, 'pic.png'), png(6, 4)) });
    const page = s.page;
    await page.keyboard.press('Control+3');
    const md = tile(page, 'notes.md').locator('[data-testid="tile-markdown"]');
    await expect.poll(() => md.locator('img[alt="small"]').evaluate((e: HTMLImageElement) => e.complete && e.naturalWidth), { timeout: 20_000 }).toBe(6);
    expect(await md.locator('h1').getAttribute('id')).toBe('notes');
    // The page's text colour on the page's own surface, not a fixed light grey.
    const colours = await md.evaluate((e) => ({ text: getComputedStyle(e).color, page: getComputedStyle(document.body).color }));
    expect(colours.text).toBe(colours.page);
    for (const [name, glyph] of [['pack.zip', 'archive'], ['tool.exe', 'program'], ['data.bin', 'file']]) {
      await expect.poll(() => tile(page, name).locator('svg[data-glyph]').getAttribute('data-glyph')).toBe(glyph);
      expect(await tile(page, name).locator('.tile-box').textContent()).toBe('');
    }
  }, 60_000);
});
