// The viewer shell against the real back end: text read in growing steps,
// search, hex pages, and F3 from the main window. Fixtures are made here.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { started } from './mainwin_tree';

const MiB = 1024 * 1024;

describe('viewer shell', () => {
  let dir: string;
  let backend: Backend;
  const opened: OpenedPage[] = [];

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'bm-viewer-'));
    backend = await startBackend({ args: [`/l=${dir}`] });
  });
  afterAll(async () => {
    for (const o of opened) await o.close();
    await backend?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  async function viewerWindow(name: string): Promise<Page> {
    const path = join(dir, name);
    const o = await openPage(backend, { locale: 'en-US', path: `/viewerwin.html?path=${encodeURIComponent(path)}&name=${encodeURIComponent(name)}` });
    opened.push(o);
    await o.page.waitForSelector('[data-testid="viewer"]');
    return o.page;
  }

  const textLength = (page: Page) => page.$eval('[data-testid="viewer-text"]', (el) => el.textContent!.length);

  it('"load more" reads a 3 MiB file in steps of 512 KiB, 2 MiB and 8 MiB', async () => {
    writeFileSync(join(dir, 'big.dat'), 'x'.repeat(3 * MiB - 10) + 'THE END\n\n\n');
    const page = await viewerWindow('big.dat');
    expect(await textLength(page)).toBe(512 * 1024);
    const more = page.locator('[data-testid="viewer-more"]');
    expect(await more.textContent()).toBe('Load more (512.0 KB →)');
    await more.click();
    await page.waitForFunction(() => document.querySelector('[data-testid="viewer-text"]')!.textContent!.length === 2 * 1024 * 1024);
    expect(await more.textContent()).toBe('Load more (2.0 MB →)');
    expect(await page.isVisible('[data-testid="viewer-partial"]')).toBe(true);
    await more.click();
    await page.waitForSelector('[data-testid="viewer-more"]', { state: 'detached' });
    expect(await textLength(page)).toBe(3 * MiB);
    expect(await page.isVisible('[data-testid="viewer-partial"]')).toBe(false);
  });

  it('search counts matches without overlaps, steps with Enter, and Escape clears the query first', async () => {
    writeFileSync(join(dir, 'search.dat'), 'aaaa\nAA then aa\n');
    const page = await viewerWindow('search.dat');
    await page.keyboard.press('Control+f');
    await page.keyboard.type('aa');
    const count = page.locator('[data-testid="viewer-count"]');
    expect(await count.textContent()).toBe('1/4');
    await page.keyboard.press('Enter');
    expect(await count.textContent()).toBe('2/4');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.press('Shift+Enter');
    expect(await count.textContent()).toBe('4/4');
    expect(await page.locator('mark').count()).toBe(4);
    await page.fill('[data-testid="viewer-search"]', 'zz');
    expect(await count.textContent()).toBe('None');
    await page.keyboard.press('Escape');
    expect(await page.inputValue('[data-testid="viewer-search"]')).toBe('');
    expect(await page.isVisible('[data-testid="viewer"]')).toBe(true);
  });

  it('hex pages: previous is disabled on the first page, next on the last', async () => {
    writeFileSync(join(dir, 'blob.dat'), Buffer.alloc(150_000, 0x41));
    const page = await viewerWindow('blob.dat');
    await page.click('[data-testid="viewer-hex"]');
    const range = page.locator('[data-testid="hex-range"]');
    await range.waitFor();
    expect(await range.textContent()).toBe('0 ~ 65,536 / 150,000 B');
    expect(await page.isDisabled('[data-testid="hex-prev"]')).toBe(true);
    expect(await page.isDisabled('[data-testid="hex-next"]')).toBe(false);
    expect((await page.textContent('[data-testid="hex-text"]'))!.startsWith('00000000  41 41')).toBe(true);
    await page.click('[data-testid="hex-next"]');
    await page.waitForFunction(() => document.querySelector('[data-testid="hex-range"]')!.textContent!.startsWith('65,536'));
    await page.click('[data-testid="hex-next"]');
    await page.waitForFunction(() => document.querySelector('[data-testid="hex-range"]')!.textContent === '131,072 ~ 150,000 / 150,000 B');
    expect(await page.isDisabled('[data-testid="hex-next"]')).toBe(true);
    expect(await page.isDisabled('[data-testid="hex-prev"]')).toBe(false);
    await page.click('[data-testid="viewer-hex"]');
    expect(await page.isVisible('[data-testid="viewer-text"]')).toBe(true);
  });

  it('F3 in the main window shows the file in the viewer overlay, with the panel\'s files as siblings', async () => {
    writeFileSync(join(dir, 'zz-one.dat'), 'first file');
    writeFileSync(join(dir, 'zz-two.dat'), 'second file');
    const o = await openPage(backend, { locale: 'en-US' });
    opened.push(o);
    const { page } = o;
    await started(page);
    await page.waitForSelector('.panel.active .nm:has-text("zz-one.dat")');
    await page.click('.panel.active .nm:has-text("zz-one.dat")');
    await page.keyboard.press('F3');
    await page.waitForSelector('[data-testid="viewer-backdrop"] [data-testid="viewer-text"]:has-text("first file")');
    expect(await page.textContent('[data-testid="viewer-pos"]')).toMatch(/^\d+ \/ \d+$/);
    await page.click('[data-testid="viewer-next"]');
    await page.waitForSelector('[data-testid="viewer-text"]:has-text("second file")');
    expect(await page.textContent('.panel.active .cursor .nm')).toBe('zz-two.dat');
    await page.keyboard.press('Escape');
    await page.waitForSelector('[data-testid="viewer"]', { state: 'detached' });
  });
});
