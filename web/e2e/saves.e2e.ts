// Saves against the real back end, checked byte for byte on disk: a file
// keeps its line endings and byte-order mark after an edit, a lossy decode is
// never written back, keys typed during a save stay unsaved, an open CSV cell
// edit is saved with Ctrl+S and keeps its line breaks, and closing asks.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useViewerWindows } from './viewer_fixtures';

/** What the window host asks the page when the window is to close. */
const closeRequested = () => (window as unknown as { __bmCloseRequested?: () => boolean }).__bmCloseRequested?.();

const utf16be = (s: string) => Buffer.from(s, 'utf16le').swap16();
const bytes = (...parts: (number[] | Buffer | string)[]) =>
  Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p) : Buffer.from(p))));

describe('saving keeps the file whole', () => {
  const windows = useViewerWindows('bm-saves-');
  const viewerOn = (name: string, content: Buffer) => windows.open(name, content);

  const onDisk = (name: string) => readFileSync(join(windows.dir, name));

  async function appendInEditor(page: Page, text: string) {
    await page.waitForSelector('[data-testid="edit-view"] .cm-content[contenteditable="true"]');
    await page.click('.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText(text);
    await page.waitForSelector('[data-testid="edit-dirty"]');
  }

  it.each([
    ['crlf.txt', bytes('one\r\ntwo\r\n'), bytes('!')],
    ['cr.txt', bytes('one\rtwo\r'), bytes('!')],
    ['bom8.txt', bytes([0xef, 0xbb, 0xbf], '한\nb\n'), bytes('!')],
    ['le.txt', bytes([0xff, 0xfe], Buffer.from('한\r\nb\r\n', 'utf16le')), Buffer.from('!', 'utf16le')],
    ['be.txt', bytes([0xfe, 0xff], utf16be('한\nb\n')), utf16be('!')],
  ])('%s keeps its form after one edit', async (name, content, added) => {
    const page = await viewerOn(name, content);
    await appendInEditor(page, '!');
    await page.keyboard.press('Control+s');
    await page.waitForSelector('[data-testid="edit-dirty"]', { state: 'detached' });
    expect(onDisk(name)).toEqual(Buffer.concat([content, added]));
    await page.close();
  });

  it('EUC-KR read as UTF-8 opens read-only with the other encodings offered, and saves once read right', async () => {
    const content = bytes([0xc7, 0xd1, 0xb1, 0xdb], '\n');
    const page = await viewerOn('euckr.txt', content);
    await page.waitForSelector('[data-testid="text-lossy"]');
    expect(await page.getAttribute('.cm-content', 'contenteditable')).toBe('false');
    await page.keyboard.press('Control+s');
    expect(onDisk('euckr.txt')).toEqual(content);
    await page.click('[data-testid="text-lossy"] button[data-enc="euc-kr"]');
    await page.waitForSelector('.cm-content:has-text("한글")');
    expect(await page.isVisible('[data-testid="text-lossy"]')).toBe(false);
    await appendInEditor(page, '!');
    await page.keyboard.press('Control+s');
    await page.waitForSelector('[data-testid="edit-dirty"]', { state: 'detached' });
    expect(onDisk('euckr.txt')).toEqual(bytes(content, '!'));
    await page.close();
  });

  it('a character EUC-KR cannot hold is named and nothing is saved', async () => {
    const content = bytes([0xc7, 0xd1], '\n');
    const page = await viewerOn('narrow.txt', content);
    await page.selectOption('[data-testid="viewer-encoding"]', 'euc-kr');
    await page.waitForSelector('.cm-content:has-text("한")');
    await appendInEditor(page, 'é');
    await page.keyboard.press('Control+s');
    expect(await (await page.waitForSelector('[data-testid="edit-error"]')).textContent()).toContain('é (U+00E9)');
    expect(await page.isVisible('[data-testid="edit-dirty"]')).toBe(true);
    expect(onDisk('narrow.txt')).toEqual(content);
    await page.close();
  });

  it('keys typed while a save runs stay unsaved, and closing the window asks about them', async () => {
    const page = await viewerOn('slow.txt', bytes('base\n'));
    let release!: () => void;
    const held = new Promise<void>((done) => (release = done));
    let writes = 0;
    await page.route('**/__bm/invoke/write_text_enc*', async (route) => {
      if (writes++ === 0) await held;
      await route.continue();
    });
    await appendInEditor(page, '1');
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => true);
    await page.keyboard.insertText('2');
    release();
    await page.waitForSelector('[data-testid="edit-saved"]');
    expect(onDisk('slow.txt').toString()).toBe('base\n1');
    expect(await page.isVisible('[data-testid="edit-dirty"]')).toBe(true);

    const asked: string[] = [];
    page.once('dialog', (d) => {
      asked.push(d.message());
      void d.dismiss();
    });
    expect(await page.evaluate(closeRequested)).toBe(false);
    expect(asked).toEqual(['You have unsaved changes. Close anyway?']);

    await page.keyboard.press('Control+s');
    await page.waitForSelector('[data-testid="edit-dirty"]', { state: 'detached' });
    expect(onDisk('slow.txt').toString()).toBe('base\n12');
    expect(await page.evaluate(closeRequested)).toBe(true);
    await page.close();
  });

  it('an open cell edit counts as unsaved, Ctrl+S commits it, and a cell keeps its line break', async () => {
    const name = 'cells.csv';
    const page = await viewerOn(name, bytes('a,b\r\n"line one\nline two",x\r\n'));
    await page.waitForSelector('[data-testid="csv-grid"]');
    await page.click('td[data-r="1"][data-c="0"]');
    await page.keyboard.press('Enter');
    const input = page.locator('[data-testid="csv-input"]');
    expect(await input.inputValue()).toBe('line one\nline two');
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText(' +');
    // F3 with the cell still open asks first; answering no keeps it.
    const asked: string[] = [];
    page.once('dialog', (d) => {
      asked.push(d.message());
      void d.dismiss();
    });
    await page.keyboard.press('F3');
    expect(asked).toEqual(['You have unsaved changes. Close anyway?']);
    expect(await input.inputValue()).toBe('line one\nline two +');
    await input.press('Control+s');
    await page.waitForSelector('[data-testid="csv-saved"]');
    expect(onDisk(name).toString()).toBe('a,b\r\n"line one\nline two +",x\r\n');
    expect(await page.evaluate(closeRequested)).toBe(true);
    // Escape gives a cell edit up: nothing changes, nothing is unsaved.
    await page.click('td[data-r="0"][data-c="0"]');
    await page.keyboard.press('Enter');
    await page.keyboard.insertText('zz');
    await page.keyboard.press('Escape');
    expect(await page.textContent('td[data-r="0"][data-c="0"]')).toBe('a');
    expect(await page.evaluate(closeRequested)).toBe(true);
    await page.close();
  });
});
