// PDF documents drawn by the page and films played from local files, against
// the real back end: the viewer window, the quick preview and a file that
// cannot be played. Clips are made here by Debian's ffmpeg from its own
// generated sources.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pdf } from './doc_fixtures';
import { row, stage, useStages } from './stage';
import { useViewerWindows } from './viewer_fixtures';

function hasFfmpeg(): boolean {
  try {
    execFileSync('ffmpeg', ['-version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/** A three-second clip of one colour with a tone: VP9/Opus in WebM or H.264/AAC in MP4. */
function clip(path: string, colour: string, form: 'webm' | 'mp4'): void {
  const codecs = form === 'webm'
    ? ['-c:v', 'libvpx-vp9', '-b:v', '200k', '-c:a', 'libopus']
    : ['-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac', '-movflags', '+faststart'];
  execFileSync('ffmpeg', ['-y', '-nostdin', '-loglevel', 'error', '-f', 'lavfi', '-i', `color=c=${colour}:s=160x120:r=25:d=3`,
    '-f', 'lavfi', '-i', 'sine=f=440:d=3', ...codecs, '-shortest', '--', path]);
}

/** The colour of the middle of a canvas or video element, as red, green and blue. */
function middleColour(page: Page, selector: string): Promise<number[]> {
  return page.$eval(selector, (el) => {
    const media = el as HTMLCanvasElement | HTMLVideoElement;
    const w = media instanceof HTMLVideoElement ? media.videoWidth : media.width;
    const h = media instanceof HTMLVideoElement ? media.videoHeight : media.height;
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d')!;
    g.drawImage(media, 0, 0);
    return Array.from(g.getImageData(Math.floor(w / 2), Math.floor(h / 2), 1, 1).data.slice(0, 3));
  });
}

const near = (got: number[], want: number[]) => got.every((v, i) => Math.abs(v - want[i]) <= 24);

describe('PDF and media in the viewer window', () => {
  const views = useViewerWindows('bm-playback-');

  it('draws a PDF page fitted to the width, and zooms it in steps', async () => {
    const page = await views.open('doc.pdf', pdf());
    const canvas = '[data-testid="pdf-page"] canvas';
    await page.waitForFunction((sel) => {
      const c = document.querySelector(sel) as HTMLCanvasElement | null;
      return !!c && c.width > 0 && c.getContext('2d')!.getImageData(c.width / 2, c.height / 2, 1, 1).data[1] > 100;
    }, canvas, { timeout: 30_000 });
    // The rectangle of the page (0, 0.6, 0) in its middle.
    expect(near(await middleColour(page, canvas), [0, 153, 0])).toBe(true);
    const width = () => page.$eval('[data-testid="pdf-page"]', (el) => el.getBoundingClientRect().width);
    const body = await page.$eval('[data-testid="viewer-pdf"]', (el) => el.clientWidth);
    expect(Math.abs((await width()) - (body - 24))).toBeLessThan(2);
    expect(await page.locator('[data-testid="pdf-pages"]').textContent()).toBe('1 pages');
    const before = await width();
    await page.locator('[data-testid="zoom-in"]').click();
    await expect.poll(width).toBeCloseTo(before * 1.25, 0);
    expect(await page.locator('[data-testid="zoom-note"]').textContent()).toBe(`${Math.round((before * 1.25 / 200) * 100)}%`);
  });

  it.each([
    ['clip.webm', 'webm', '0xd02828', [208, 40, 40]],
    ['film.mp4', 'mp4', '0x2848d0', [40, 72, 208]],
  ] as const)('plays %s: its time advances and its colour shows', async (name, form, colour, rgb) => {
    if (!hasFfmpeg()) return;
    clip(join(views.dir, name), colour, form);
    const page = await views.open(name);
    const video = '[data-testid="viewer-video"]';
    await page.locator(video).waitFor();
    await page.$eval(video, (v) => {
      const m = v as HTMLVideoElement;
      m.muted = true;
      void m.play();
    });
    await page.waitForFunction((sel) => (document.querySelector(sel) as HTMLVideoElement).currentTime > 0.5, video, { timeout: 30_000 });
    expect(near(await middleColour(page, video), [...rgb])).toBe(true);
    expect(await page.locator('[data-testid="media-error"]').count()).toBe(0);
  });

  it('says why a file cannot be played instead of showing an empty player', async () => {
    const page = await views.open('broken.mp4', Buffer.alloc(4096, 0x5a));
    const note = page.locator('[data-testid="media-error"]');
    await note.waitFor({ timeout: 30_000 });
    expect(await note.locator('strong').textContent()).toBe('This file cannot be played');
    expect(await note.locator('span').textContent()).not.toBe('');
  });
});

describe('a PDF in the quick preview', () => {
  useStages(['read_text_preview']);

  it('fills the pane with the page', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': 'a' }, {}, {
      before: (left) => writeFileSync(join(left, 'doc.pdf'), pdf()),
    });
    await row(s.page, 0, 'doc').click();
    await s.page.keyboard.press('Control+q');
    const box = s.page.locator('[data-testid="quickview"] [data-testid="pdf-page"]');
    await box.waitFor({ timeout: 30_000 });
    const pane = await s.page.locator('[data-testid="qv-body"]').boundingBox();
    const shown = await box.boundingBox();
    // Fitted to the pane's width: as wide as the pane less its margins, half as tall (the page is 200 × 100).
    expect(shown!.width).toBeGreaterThan(pane!.width - 40);
    expect(shown!.height).toBeGreaterThan(shown!.width / 2 - 2);
    const frame = await s.page.locator('[data-testid="quickview"] [data-testid="viewer-pdf"]').boundingBox();
    expect(frame!.height).toBeGreaterThan(pane!.height - 4);
  });
});
