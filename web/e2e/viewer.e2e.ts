// The viewer shell against the real back end: text read in growing steps,
// search, hex pages, and F3 from the main window. Fixtures are made here.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { started, typePath } from './mainwin_tree';
import { gotoViewerWindow, id3Tag, png } from './viewer_fixtures';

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

  let shared: OpenedPage | null = null;

  /** The viewer window page on a file of the test folder, in one browser shared by the tests. */
  async function viewerWindow(name: string, initScript?: () => void): Promise<Page> {
    if (!shared) {
      shared = await openPage(backend, { locale: 'en-US', path: '/viewerwin.html' });
      opened.push(shared);
    }
    const page = initScript ? await shared.context.newPage() : shared.page;
    if (initScript) await page.addInitScript(initScript);
    await gotoViewerWindow(page, backend, join(dir, name), name);
    return page;
  }

  const textLength = async (page: Page) => (await page.waitForSelector('[data-testid="viewer-text"]')).evaluate((el) => el.textContent!.length);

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
    await page.waitForFunction(() => document.querySelector('[data-testid="viewer-text"]')!.textContent!.length === 3 * 1024 * 1024);
    expect(await more.count()).toBe(0);
    expect(await page.isVisible('[data-testid="viewer-partial"]')).toBe(false);
  });

  it('search counts matches without overlaps, steps with Enter, and Escape clears the query first', async () => {
    writeFileSync(join(dir, 'search.dat'), 'aaaa\nAA then aa\n');
    const page = await viewerWindow('search.dat');
    await page.waitForSelector('[data-testid="viewer-text"]');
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
    const sub = join(dir, 'nav');
    mkdirSync(sub);
    writeFileSync(join(sub, 'one'), 'first file');
    writeFileSync(join(sub, 'two'), 'second file');
    const o = await openPage(backend, { locale: 'en-US' });
    opened.push(o);
    const { page } = o;
    await started(page);
    await typePath(page, sub);
    await page.keyboard.press('ArrowDown');
    expect(await page.textContent('.panel.active .cursor .nm')).toBe('one');
    await page.keyboard.press('F3');
    await page.waitForSelector('[data-testid="viewer-backdrop"] [data-testid="viewer-text"]:has-text("first file")');
    expect(await page.textContent('[data-testid="viewer-pos"]')).toMatch(/^\d+ \/ \d+$/);
    await page.click('[data-testid="viewer-next"]');
    await page.waitForSelector('[data-testid="viewer-text"]:has-text("second file")');
    expect(await page.textContent('.panel.active .cursor .nm')).toBe('two');
    await page.keyboard.press('Escape');
    await page.waitForSelector('[data-testid="viewer"]', { state: 'detached' });
  });

  it('an edit saved in EUC-KR reads back', async () => {
    const file = join(dir, 'memo.txt');
    writeFileSync(file, Buffer.concat([Buffer.from([0xc7, 0xd1, 0xb1, 0xdb]), Buffer.from(' memo')]));
    const page = await viewerWindow('memo.txt');
    await page.waitForSelector('[data-testid="edit-view"] .cm-content');
    await page.selectOption('[data-testid="viewer-encoding"]', 'euc-kr');
    await page.waitForSelector('.cm-content:has-text("한글 memo")');
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText(' 가');
    await page.waitForSelector('[data-testid="edit-dirty"]');
    // Closing with unsaved edits asks; answering no keeps the viewer and the edits.
    const asked: string[] = [];
    page.once('dialog', (d) => {
      asked.push(d.message());
      void d.dismiss();
    });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelector('[data-testid="edit-dirty"]') !== null);
    expect(asked).toEqual(['You have unsaved changes. Close anyway?']);
    await page.keyboard.press('Control+s');
    await page.waitForSelector('[data-testid="edit-dirty"]', { state: 'detached' });
    expect([...readFileSync(file)]).toEqual([0xc7, 0xd1, 0xb1, 0xdb, ...Buffer.from(' memo '), 0xb0, 0xa1]);
    const again = await viewerWindow('memo.txt');
    await again.waitForSelector('[data-testid="edit-view"] .cm-content');
    await again.selectOption('[data-testid="viewer-encoding"]', 'euc-kr');
    await again.waitForSelector('.cm-content:has-text("한글 memo 가")');
  });

  it('a 9 MiB log opens read-only, and Ctrl+S writes nothing', async () => {
    const file = join(dir, 'server.log');
    writeFileSync(file, 'log line\n'.repeat(Math.ceil((9 * MiB) / 9)));
    const page = await viewerWindow('server.log');
    await page.waitForSelector('[data-testid="edit-readonly"]');
    expect(await page.getAttribute('.cm-content', 'contenteditable')).toBe('false');
    expect(await page.isDisabled('[data-testid="edit-save"]')).toBe(true);
    const before = readFileSync(file).length;
    await page.keyboard.press('Control+s');
    expect(readFileSync(file).length).toBe(before);
  });

  it('a 200,000-row CSV stays responsive while it parses, and an edit saved reads back', async () => {
    const file = join(dir, 'rows.csv');
    const lines = Array.from({ length: 200_000 }, (_, i) => `${i},"name, ${i}",${i * 3}`);
    writeFileSync(file, lines.join('\n') + '\n');
    const page = await viewerWindow('rows.csv', () => {
      const w = window as unknown as { seen: string[]; ticks: number };
      w.seen = [];
      w.ticks = 0;
      setInterval(() => { w.ticks++; }, 1);
      new MutationObserver(() => {
        const note = document.querySelector('[data-testid="csv-count"]')?.textContent;
        if (note && note !== w.seen[w.seen.length - 1]) w.seen.push(`${note}@${w.ticks}`);
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    await page.waitForFunction(() => document.querySelector('[data-testid="csv-count"]')?.textContent === '200,000 × 3');
    const seen = await page.evaluate(() => (window as unknown as { seen: string[] }).seen);
    const progress = seen.filter((s) => s.startsWith('Loading…'));
    // The page drew the progress and ran its timers between parse slices.
    expect(progress.length).toBeGreaterThan(1);
    const ticks = progress.map((s) => Number(s.split('@')[1]));
    expect(ticks[ticks.length - 1]).toBeGreaterThan(ticks[0]);
    await page.click('td[data-r="1"][data-c="1"]');
    await page.keyboard.type('EDITED');
    await page.keyboard.press('Enter');
    await page.waitForSelector('[data-testid="csv-dirty"]');
    await page.keyboard.press('Control+s');
    await page.waitForSelector('[data-testid="csv-dirty"]', { state: 'detached' });
    // The file's own line endings, its last line break included.
    const saved = readFileSync(file, 'utf8').split('\n');
    expect(saved).toHaveLength(200_001);
    expect(saved[200_000]).toBe('');
    expect(saved.slice(0, 3)).toEqual(['0,"name, 0",0', '1,EDITED,3', '2,"name, 2",6']);
    expect(saved[199_999]).toBe('199999,"name, 199999",599997');
  });

  it('the front cover is chosen from an ID3 tag with two pictures', async () => {
    const back = png(1, 1);
    const front = png(3, 2);
    writeFileSync(join(dir, 'song.mp3'), Buffer.concat([id3Tag([{ type: 4, data: back }, { type: 3, data: front }]), Buffer.alloc(4096, 0xff)]));
    const page = await viewerWindow('song.mp3');
    await page.waitForFunction(() => (document.querySelector('[data-testid="viewer-cover"]') as HTMLImageElement | null)?.naturalWidth === 3);
    expect(await page.$eval('[data-testid="viewer-cover"]', (img) => (img as HTMLImageElement).naturalHeight)).toBe(2);
    expect(await page.isVisible('[data-testid="viewer-audio"]')).toBe(true);
  });
});
