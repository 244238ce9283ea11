// Markdown against the real back end: the live-preview editor in a viewer
// window (pictures, diagrams, task boxes, pasted pictures, saving byte for
// byte) and the rendered form in the main window's quick preview.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { editorText } from './md_editor';
import { invoke, row, stage, useStages } from './stage';
import { png, useViewerWindows } from './viewer_fixtures';

const DOC = [
  '# Intro', '', 'First part.', '', '# Intro', '', '![a picture](<images/a b#1.png>)', '',
  '```mermaid', 'graph TD', '  A --> B', '```', '', '```mermaid', 'this is not a diagram ((', '```', '',
  '<img src="nothing.png" onerror="window.__ran=1"><script>window.__ran=2</script>', '',
  '<svg onload="window.__ran=3"><rect width="5" height="5"/></svg>', '', '- [ ] open task', '', 'end',
].join('\n');

function writeDoc(dir: string): void {
  writeFileSync(join(dir, 'doc.md'), DOC);
  const images = join(dir, 'images');
  mkdirSync(images, { recursive: true });
  writeFileSync(join(images, 'a b#1.png'), png(4, 3));
}

const ran = (page: Page) => page.evaluate(() => (window as unknown as { __ran?: unknown }).__ran ?? null);

describe('Markdown editor', () => {
  const windows = useViewerWindows('bm-md-');
  const dir = () => windows.dir;

  async function edit(name: string, content?: string | Buffer): Promise<Page> {
    const page = await windows.open(name, content);
    await page.locator('[data-testid="md-editor"] .cm-content').waitFor();
    return page;
  }

  it('draws the picture, the diagram and a broken diagram\'s error in place, and runs nothing', async () => {
    writeDoc(dir());
    const page = await edit('doc.md');
    // The cursor starts on the first line; everything below is drawn.
    await page.waitForFunction(() => (document.querySelector('img.cm-md-picture') as HTMLImageElement | null)?.naturalWidth === 4);
    await page.locator('.cm-md-diagram svg').first().waitFor({ timeout: 30_000 });
    const error = page.locator('.cm-md-diagram-error');
    await error.waitFor({ timeout: 30_000 });
    expect(await error.textContent()).toMatch(/^Could not draw the diagram: /);
    // The error stands below the broken block's code.
    const codeLine = page.locator('.cm-line', { hasText: 'this is not a diagram' });
    expect((await codeLine.boundingBox())!.y).toBeLessThan((await error.boundingBox())!.y);
    expect(await ran(page)).toBeNull();
    await page.close();
  });

  it('a task box click writes [x]; an edit saved with Ctrl+S leaves every other byte as it was', async () => {
    // A byte-order mark, CRLF line endings and Korean text must survive the save.
    const original = Buffer.from('\uFEFF# 메모\r\n\r\n- [ ] 할 일\r\n\r\n끝\r\n', 'utf8');
    const page = await edit('crlf.md', original);
    await page.locator('input.cm-md-task').click();
    await expect.poll(() => editorText(page.locator('.cm-content'))).toContain('- [x] 할 일');
    await page.locator('[data-testid="md-dirty"]').waitFor();
    await page.keyboard.press('Control+End');
    await page.keyboard.type('!');
    await page.keyboard.press('Control+s');
    await page.locator('[data-testid="md-dirty"]').waitFor({ state: 'detached' });
    const expected = Buffer.from('\uFEFF# 메모\r\n\r\n- [x] 할 일\r\n\r\n끝\r\n!', 'utf8');
    expect(readFileSync(join(dir(), 'crlf.md'))).toEqual(expected);
    await page.close();
  });

  it('a pasted picture is saved beside the document under the selected text\'s name and linked', async ({ skip }) => {
    // The picture is written by the media module's save_png.
    const probe = await invoke(windows.backend, 'save_png', {});
    if (typeof probe.err === 'string' && /^Command \S+ not found/.test(probe.err)) skip();
    const page = await edit('paste.md', 'Chapter 1: Intro\n');
    await page.locator('.cm-content').click();
    await page.keyboard.press('Control+a');
    const bytes = [...png(2, 2)];
    const paste = () => page.evaluate((data) => {
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(data)], 'clip.png', { type: 'image/png' }));
      document.querySelector('.cm-content')!.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
    }, bytes);
    await paste();
    const name = page.locator('[data-testid="md-picture-name"]');
    expect(await name.inputValue()).toBe('Chapter 1 Intro');
    await page.locator('[data-testid="md-picture-save"]').click();
    await page.locator('[data-testid="md-picture-prompt"]').waitFor({ state: 'detached' });
    const saved = join(dir(), 'Chapter 1 Intro.png');
    expect(readFileSync(saved).subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
    expect(await editorText(page.locator('.cm-content'))).toBe('![Chapter 1 Intro](Chapter%201%20Intro.png)');

    // The same name again: the prompt says so and offers to overwrite.
    await page.keyboard.press('Control+a');
    await page.keyboard.type('Chapter 1 Intro');
    await page.keyboard.press('Control+a');
    await paste();
    await page.locator('[data-testid="md-picture-save"]').click();
    expect(await page.locator('[data-testid="md-picture-error"]').textContent()).toBe("'Chapter 1 Intro.png' already exists");
    expect(await page.locator('[data-testid="md-picture-save"]').textContent()).toBe('Overwrite');
    await page.locator('[data-testid="md-picture-save"]').click();
    await page.locator('[data-testid="md-picture-prompt"]').waitFor({ state: 'detached' });
    await page.keyboard.press('Control+s');
    await page.locator('[data-testid="md-dirty"]').waitFor({ state: 'detached' });
    expect(readFileSync(join(dir(), 'paste.md'), 'utf8')).toBe('![Chapter 1 Intro](Chapter%201%20Intro.png)');
    expect(existsSync(saved)).toBe(true);
    await page.close();
  });
});

describe('rendered Markdown in the quick preview', () => {
  useStages(['read_text_preview']);

  it('headings get unique ids, the local picture shows, the broken diagram shows its error after its code, nothing runs', async ({ skip }) => {
    const s = await stage(skip, ['read_text_preview'], { 'a.txt': 'a' }, {}, { before: (left) => writeDoc(left) });
    await row(s.page, 0, 'doc').click();
    await s.page.keyboard.press('Control+q');
    const md = s.page.locator('[data-testid="qv-markdown"]');
    await md.waitFor({ timeout: 30_000 });
    expect(await md.locator('h1').evaluateAll((hs) => hs.map((h) => h.id))).toEqual(['intro', 'intro-1']);
    await s.page.waitForFunction(() => (document.querySelector('[data-testid="qv-markdown"] img[alt="a picture"]') as HTMLImageElement | null)?.naturalWidth === 4);
    await md.locator('.md-diagram svg').waitFor();
    const after = await md.locator('pre:has(code.language-mermaid) + p.md-diagram-error').textContent();
    expect(after).toMatch(/^다이어그램을 그리지 못했습니다: /);
    expect(await md.locator('code.language-mermaid').textContent()).toContain('this is not a diagram');
    expect(await ran(s.page)).toBeNull();

    // Editing in place saves by itself; "View" renders the saved text.
    await s.page.locator('[data-testid="qv-md-edit"]').click();
    const editor = s.page.locator('[data-testid="quickview"] .cm-content');
    await editor.waitFor();
    await s.page.keyboard.press('Control+End');
    await s.page.keyboard.type('\n\n## Added');
    await expect.poll(() => readFileSync(join(s.left, 'doc.md'), 'utf8'), { timeout: 5_000 }).toBe(`${DOC}\n\n## Added`);
    await s.page.locator('[data-testid="qv-md-view"]').click();
    await md.locator('h2#added').waitFor();
  });
});
