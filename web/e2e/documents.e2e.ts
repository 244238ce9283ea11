// The document views against the real back end: Word, PowerPoint,
// spreadsheets, HWPX, HTML pages, SVG pictures and drawings, each from a
// fixture made here. Nothing a document holds may run, and nothing is
// fetched from outside the loopback host.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { docx, hwpx, pptx, xlsx } from './office_fixtures';
import { useViewerWindows } from './viewer_fixtures';

/** Marks what a document's script or handler would leave if it ran, and every request that left the host. */
function watchPage() {
  const w = window as unknown as { ran: string[] };
  w.ran = [];
  window.addEventListener('message', (e) => typeof e.data === 'string' && e.data.startsWith('ran:') && w.ran.push(e.data));
}

describe('document views', () => {
  const windows = useViewerWindows('bm-docs-');
  const outside: string[] = [];
  let watching = false;

  async function view(name: string, bytes: Buffer | string): Promise<Page> {
    if (!watching) {
      watching = true;
      // The page's security policy refuses other hosts before a request leaves (failure "csp");
      // anything that got further is a leak.
      const local = (url: string) => url.startsWith(windows.backend.baseUrl) || /^(data|blob|about):/.test(url);
      windows.context.on('response', (r) => !local(r.url()) && outside.push(r.url()));
      windows.context.on('requestfailed', (r) => !local(r.url()) && r.failure()?.errorText !== 'csp' && outside.push(r.url()));
    }
    return windows.open(name, bytes, watchPage);
  }
  const ran = (page: Page) => page.evaluate(() => (window as unknown as { ran: string[]; __ran?: unknown }).ran.concat(
    (window as unknown as { __ran?: unknown }).__ran === undefined ? [] : ['handler'],
  ));

  it('a Word document shows its paragraphs, and its javascript: link does nothing', async () => {
    const page = await view('letter.docx', await docx(['Dear reader,', 'Second paragraph'], { text: 'Click me', href: 'javascript:window.__ran=1' }));
    const body = page.locator('[data-testid="docx-body"]');
    await body.locator('text=Second paragraph').waitFor();
    expect(await body.evaluate((el) => getComputedStyle(el).visibility)).toBe('visible');
    const link = body.locator('a', { hasText: 'Click me' });
    expect(await link.getAttribute('href')).toBeNull();
    await link.click();
    expect(await ran(page)).toEqual([]);
    await page.close();
  });

  it('a PowerPoint title placeholder without its own transform takes the layout box; a chart shows its caption', async () => {
    const page = await view('deck.pptx', await pptx({ title: 'Quarterly', layoutBox: [40, 30, 600, 80], withSize: false }));
    const title = page.locator('[data-testid="pptx-item"]', { hasText: 'Quarterly' });
    await title.waitFor();
    const box = await title.evaluate((el) => [el.style.left, el.style.top, el.style.width, el.style.height]);
    expect(box).toEqual(['40px', '30px', '600px', '80px']);
    expect(await title.locator('span', { hasText: 'Quarterly' }).evaluate((el) => getComputedStyle(el).fontSize)).toBe('32px');
    await page.locator('[data-testid="pptx-item"]', { hasText: 'Chart' }).waitFor();
    await page.close();
  });

  it('a three-sheet workbook shows three tabs with the first selected, and each sheet its values', async () => {
    const book = await xlsx([
      { name: 'Alpha', rows: [['name', 'qty'], ['apple', 3]] },
      { name: 'Beta', rows: [['city'], ['Seoul'], ['Busan']] },
      { name: 'Gamma', rows: [['x', 'y', 'z'], [1.5, 'two', 3]] },
    ]);
    const page = await view('book.xlsx', book);
    const tabs = page.locator('[data-testid="xlsx-tab"]');
    await expect.poll(() => tabs.allTextContents()).toEqual(['Alpha', 'Beta', 'Gamma']);
    expect(await tabs.first().getAttribute('aria-pressed')).toBe('true');
    const cells = () => page.locator('[data-testid="xlsx-grid"] td').allTextContents();
    expect(await cells()).toEqual(['name', 'qty', 'apple', '3']);
    await tabs.nth(1).click();
    expect(await cells()).toEqual(['city', 'Seoul', 'Busan']);
    expect(await page.locator('[data-testid="xlsx-size"]').textContent()).toBe('3×1');
    await tabs.nth(2).click();
    expect(await cells()).toEqual(['x', 'y', 'z', '1.5', 'two', '3']);
    await page.close();
  });

  it('an HWPX document is drawn page by page', async () => {
    const page = await view('memo.hwpx', await hwpx(['HWPX page one', '둘째 줄']));
    const pageSvg = page.locator('[data-testid="hwp-page"] svg');
    await pageSvg.first().waitFor({ timeout: 30_000 });
    const glyphs = await pageSvg.first().locator('text').allTextContents();
    expect(glyphs.join('')).toContain('HWPX');
    await page.close();
  });

  it('an HTML page is framed without scripts; its source shows on demand', async () => {
    const html = '<html><body><h1>Framed page</h1><script>parent.postMessage("ran:script","*");window.top.__ran=1</script>'
      + '<img src="missing.png" onerror="parent.postMessage(\'ran:handler\',\'*\')"><form action="/x"><button>go</button></form></body></html>';
    const page = await view('page.html', html);
    const frame = page.locator('[data-testid="html-frame"]');
    await frame.waitFor();
    expect(await frame.getAttribute('sandbox')).toBe('');
    await page.frameLocator('[data-testid="html-frame"]').locator('h1', { hasText: 'Framed page' }).waitFor();
    await page.waitForTimeout(300);
    expect(await ran(page)).toEqual([]);
    await page.locator('[data-testid="html-source"]').click();
    await page.locator('.cm-content', { hasText: 'Framed page' }).waitFor();
    await page.close();
  });

  it('an SVG picture with a script and handlers runs none of them', async () => {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" onload="top.__ran=1">'
      + '<script>top.__ran=2</script><rect width="20" height="20" fill="red" onmouseover="top.__ran=3"/></svg>';
    const page = await view('evil.svg', svg);
    await page.locator('[data-testid="viewer-body"] img').first().waitFor();
    await page.mouse.move(400, 300);
    await page.waitForTimeout(200);
    expect(await ran(page)).toEqual([]);
    await page.close();
  });

  it('a drawing opens in the drawing editor with its fonts from the page assets, and an edit is saved on Ctrl+S', async () => {
    const scene = {
      type: 'excalidraw', version: 2, source: 'test', appState: { viewBackgroundColor: '#fafafa' }, files: {},
      elements: [{
        id: 'r1', type: 'rectangle', x: 10, y: 10, width: 120, height: 60, angle: 0, strokeColor: '#1e1e1e', backgroundColor: 'transparent',
        fillStyle: 'solid', strokeWidth: 2, strokeStyle: 'solid', roughness: 1, opacity: 100, groupIds: [], frameId: null, roundness: null,
        seed: 1, version: 1, versionNonce: 1, isDeleted: false, boundElements: null, updated: 1, link: null, locked: false, index: 'a0',
      }],
    };
    const file = join(windows.dir, 'sketch.excalidraw');
    const page = await view('sketch.excalidraw', JSON.stringify(scene));
    await page.locator('[data-testid="drawing-view"] canvas').first().waitFor({ timeout: 30_000 });
    // A text tool press, a click and typing make a new element.
    await page.locator('[data-testid="drawing-view"]').click({ position: { x: 400, y: 300 } });
    await page.keyboard.press('t');
    await page.mouse.click(420, 320);
    await page.keyboard.type('hello');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+s');
    await expect.poll(() => (JSON.parse(readFileSync(file, 'utf8')) as { elements: unknown[] }).elements.length, { timeout: 10_000 }).toBe(2);
    // The hand-drawn font of the new text loaded; the page policy allows only its own assets.
    await expect.poll(() => page.evaluate(() => [...document.fonts].some((f) => f.family === 'Excalifont' && f.status === 'loaded')), { timeout: 10_000 }).toBe(true);
    await page.close();
  });

  it('nothing was fetched from outside the loopback host (the page policy refused every try)', () => {
    expect(outside).toEqual([]);
  });
});
