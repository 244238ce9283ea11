// Picture conversion from the page against the real back end: three PNGs
// converted to JPG from the dialog, with the job's progress on the strip and
// the written files decoded; a board flattened in the page into one picture;
// the ffmpeg box of the dialog finds Debian's ffmpeg where a target needs it.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { row, stage, toast, useStages } from './stage';
import { png } from './viewer_fixtures';

useStages(['convert_images', 'ffmpeg_set_path', 'open_pur', 'save_flat_image']);

const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');
const boardFixture = join(buildDir, 'tests', 'board', 'fixtures', 'page.pur');

const haveFfprobe = () => {
  try {
    execFileSync('ffprobe', ['-version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
};

/** Codec and size of a picture, as ffprobe decodes it. */
function probe(path: string): string {
  return execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=codec_name,width,height',
    '-of', 'csv=p=0', '--', path]).toString().trim();
}

/** Records every count the job strip shows while a job runs. */
async function recordJobCounts(page: Page) {
  await page.evaluate(() => {
    const seen: string[] = [];
    (window as unknown as { __counts: string[] }).__counts = seen;
    new MutationObserver(() => {
      for (const el of document.querySelectorAll('.job-chip.running .job-count')) {
        const text = el.textContent ?? '';
        if (seen[seen.length - 1] !== text) seen.push(text);
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
}

async function openDialog(page: Page, names: string[]) {
  for (const name of names) await row(page, 0, name).click({ modifiers: ['Control'] });
  await row(page, 0, names[0]).click({ button: 'right' });
  await page.click('.ctx-item:has-text("이미지 포맷 변환…")');
  return page.locator('.conv-sheet.conv-images');
}

describe('picture conversion', () => {
  it('converts three PNGs to JPG from the dialog with progress, and the files decode at their sizes', async ({ skip }) => {
    if (!haveFfprobe()) skip();
    const sizes: Record<string, [number, number]> = { a: [1600, 1200], b: [1200, 1600], c: [900, 700] };
    const s = await stage(skip, ['convert_images'], {}, {}, {
      before: (left) => {
        for (const [name, [w, h]] of Object.entries(sizes)) writeFileSync(join(left, `${name}.png`), png(w, h));
      },
    });
    const sheet = await openDialog(s.page, ['a', 'b', 'c']);
    await expect.poll(() => sheet.locator('h3').textContent()).toBe('이미지 포맷 변환 — 3개');
    await sheet.locator('select').selectOption('jpeg');
    expect(await sheet.locator('.conv-preview li').allTextContents()).toEqual(['a.png → a.jpg', 'b.png → b.jpg', 'c.png → c.jpg']);
    expect(await sheet.locator('.conv-ffmpeg').count()).toBe(0);
    await sheet.locator('input[type="radio"][value="max"]').check();
    await sheet.locator('input.conv-size').fill('1000');
    await recordJobCounts(s.page);
    await sheet.locator('button.primary:has-text("변환")').click();
    await toast(s.page, '3개 이미지를 JPG(으)로 변환했습니다').waitFor({ timeout: 30_000 });
    expect(await s.page.locator('.job-chip.done .job-head').textContent()).toBe('✓ 완료 · 이미지 변환 3개 → JPG');
    const counts = await s.page.evaluate(() => (window as unknown as { __counts: string[] }).__counts);
    // The chip starts at 0 / 0; each file's event names it before it is converted.
    const shown = counts.filter((c) => c !== '0 / 0');
    expect(shown.length, counts.join(' | ')).toBeGreaterThan(0);
    for (const count of shown) expect(count).toMatch(/^(?:[abc]\.png — [0-2] \/ 3|3 \/ 3)$/);
    expect(probe(join(s.left, 'a.jpg'))).toBe('mjpeg,1000,750');
    expect(probe(join(s.left, 'b.jpg'))).toBe('mjpeg,750,1000');
    expect(probe(join(s.left, 'c.jpg'))).toBe('mjpeg,900,700');
    await expect.poll(() => row(s.page, 0, 'a').count()).toBe(2);
  });

  it('shows Debian\'s ffmpeg in the box when the target needs it', async ({ skip }) => {
    if (!haveFfprobe()) skip();
    const s = await stage(skip, ['ffmpeg_set_path'], {}, {}, { before: (left) => writeFileSync(join(left, 'a.png'), png(4, 4)) });
    const sheet = await openDialog(s.page, ['a']);
    expect(await sheet.locator('.conv-ffmpeg').count()).toBe(0);
    await sheet.locator('select').selectOption('avif');
    const debian = /^ffmpeg version (\S+)/.exec(execFileSync('/usr/bin/ffmpeg', ['-version']).toString())?.[1];
    await expect.poll(() => sheet.locator('.conv-ffmpeg.found span').textContent()).toBe(`ffmpeg ${debian}`);
    expect(await sheet.locator('.conv-ffmpeg.found span').getAttribute('title')).toMatch(/^(?:\/usr\/bin\/)?ffmpeg$/);
    expect(await sheet.locator('.conv-ffmpeg button').count()).toBe(0);
    expect(await sheet.locator('button.primary:has-text("변환")').isDisabled()).toBe(false);
    await sheet.locator('select').selectOption('ico');
    for (const size of [16, 32, 48, 256]) await sheet.locator(`input[data-size="${size}"]`).uncheck();
    expect(await sheet.locator('button.primary:has-text("변환")').isDisabled()).toBe(true);
    await s.page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
  });

  it('flattens a board into one picture in the page and keeps the board', async ({ skip }) => {
    if (!haveFfprobe()) skip();
    const s = await stage(skip, ['open_pur', 'save_flat_image'], {}, {}, { before: (left) => copyFileSync(boardFixture, join(left, 'page.pur')) });
    const sheet = await openDialog(s.page, ['page']);
    expect(await sheet.locator('.conv-boards > span').textContent()).toBe('PureRef 보드 1개');
    expect(await sheet.locator('.conv-preview').textContent()).toBe('page.pur → page/ (PNG)');
    await sheet.locator('input[type="radio"][value="flat"]').check();
    expect(await sheet.locator('.conv-preview').textContent()).toBe('page.pur → page.png');
    await sheet.locator('button.primary:has-text("변환")').click();
    await toast(s.page, '1개 이미지를 PNG(으)로 변환했습니다').waitFor({ timeout: 30_000 });
    expect(probe(join(s.left, 'page.png'))).toMatch(/^png,\d+,\d+$/);
    expect(existsSync(join(s.left, 'page.pur'))).toBe(true);
  });
});
