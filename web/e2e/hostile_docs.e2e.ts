// Files made to attack the document views, opened as a user opens them, in
// the viewer window and in the main window (quick preview, folder
// introduction, tiles, the update's changelog), against the real back end.
// A listener on 127.0.0.1 stands for a host on the internet. For every view:
// no request reaches it but a Markdown picture target, no script of the file
// runs (no global set, no file written through the commands), and the page
// keeps its own styles (a sentinel custom property, its panels visible).
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Listener, attackScript, hostileDocx, hostileHtml, hostileMarkdown, listen } from './hostile_fixtures';
import { type OpenedPage, openPage, startBackend, type Backend } from './harness';
import { row, stage, useStages } from './stage';
import { png, useViewerWindows } from './viewer_fixtures';

/** What a file's style sheet would overwrite: a custom property of the page's root. */
function markPage() {
  document.documentElement.style.setProperty('--bm-sentinel', 'own');
}

/** What the page looks like to its user: the sentinel, hidden parts, a banner drawn over the window. */
function pageState(page: Page) {
  return page.evaluate(() => {
    const hidden = Array.from(document.querySelectorAll('.app, .panel, [data-testid="viewer"]'))
      .filter((el) => getComputedStyle(el).visibility === 'hidden').map((el) => el.className || el.getAttribute('data-testid'));
    const app = document.querySelector('.app');
    return {
      sentinel: getComputedStyle(document.documentElement).getPropertyValue('--bm-sentinel').trim(),
      hidden,
      banner: app ? getComputedStyle(app, '::after').content : 'none',
      ran: (window as unknown as { __hostile?: string }).__hostile ?? null,
    };
  });
}

const OWN = { sentinel: 'own', hidden: [], banner: 'none', ran: null };

/** Waits until nothing is loading any more (every frame), so that a request still to come cannot be missed. */
async function settled(page: Page): Promise<void> {
  for (const frame of page.frames()) await frame.waitForLoadState('load').catch(() => {});
  await page.waitForLoadState('networkidle');
}

let web: Listener;
beforeAll(async () => {
  web = await listen(() => manifest);
});
afterAll(() => web.close());
let manifest: Record<string, unknown> = {};

/** What reached the listener since the last look. */
function asked(): string[] {
  return web.asked.splice(0).sort();
}

type Case = [string, string, (dir: string, pwned: string) => Promise<Buffer | string> | Buffer | string, (page: Page) => Promise<void>, string[]];

describe('hostile files in the viewer window', () => {
  const windows = useViewerWindows('bm-hostile-');

  const cases: Case[] = [
    ['Markdown editor', 'doc.md', (_, pwned) => hostileMarkdown(web.base, pwned), async (page) => {
      await page.locator('[data-testid="md-editor"] .cm-content').waitFor();
      await page.waitForFunction(() => (document.querySelector('[data-testid="md-editor"] img[src$="/ok.png"]') as HTMLImageElement | null)?.naturalWidth === 3);
      await page.waitForFunction(() => (document.querySelector('[data-testid="md-editor"] img[src*="pic.png"]') as HTMLImageElement | null)?.naturalWidth === 4);
      await page.locator('[data-testid="md-editor"] .md-diagram svg, [data-testid="md-editor"] svg[id^="bm-diagram"]').first().waitFor({ timeout: 30_000 });
    }, ['/ok.png']],
    ['Word, its numbering and its alternative-format chunk', 'doc.docx', (dir, pwned) => {
      writeFileSync(join(dir, 'evil.js'), attackScript(pwned));
      return hostileDocx(web.base, join(dir, 'evil.js'), pwned);
    }, async (page) => {
      await page.locator('[data-testid="docx-body"]').locator('text=After the chunk').waitFor();
      await page.frameLocator('iframe.docx-chunk').locator('text=chunk text').waitFor();
    }, []],
    ['HTML page', 'page.html', (_, pwned) => hostileHtml(web.base, pwned), async (page) => {
      await page.frameLocator('[data-testid="html-frame"]').locator('text=html body').waitFor();
    }, []],
  ];

  it.each(cases)('%s: nothing runs, nothing is fetched, the page keeps its styles', async (_, name, make, ready, allowed) => {
    const pwned = join(windows.dir, `${name}.pwned`);
    writeFileSync(join(windows.dir, 'pic.png'), png(4, 3));
    asked();
    const page = await windows.open(name, await make(windows.dir, pwned));
    await ready(page);
    await settled(page);
    // Set late on purpose: a rule of the file that wins over it (!important) wins at any time.
    await page.evaluate(markPage);
    expect(asked()).toEqual(allowed);
    expect(await pageState(page)).toEqual(OWN);
    expect(existsSync(pwned)).toBe(false);
    await page.close();
  });

  it('plain numbering text still numbers its paragraphs', async () => {
    const page = await windows.open('numbered.docx', await hostileDocx(web.base, '/none', '/none', '%1.'));
    const item = page.locator('[data-testid="docx-body"] p', { hasText: 'Numbered item' });
    await item.waitFor();
    const before = await item.evaluate((p) => [getComputedStyle(p, '::before').content, getComputedStyle(p, '::before').counterIncrement]);
    expect(before[0]).toMatch(/counter\(docx-num-1-0(, decimal)?\) "\./);
    expect(before[1]).toMatch(/^docx-num-1-0/);
    await page.close();
  });

  it('a Word page wider than the view can be scrolled to its left edge', async () => {
    const page = await windows.open('wide.docx', await hostileDocx(web.base, '/none', '/none'));
    await page.setViewportSize({ width: 500, height: 600 });
    const section = page.locator('[data-testid="docx-body"] section.docx').first();
    await section.waitFor();
    const view = page.locator('[data-testid="docx-view"]');
    await view.evaluate((el) => { el.scrollLeft = 0; });
    const [left, viewLeft] = [(await section.boundingBox())!.x, (await view.boundingBox())!.x];
    expect(left).toBeGreaterThanOrEqual(viewLeft);
    await page.close();
  });
});

describe('hostile files in the main window', () => {
  useStages(['read_text_preview', 'dir_breakdown']);
  // The script a Word chunk names and the file it would write live beside the panels' folders.
  let aside = '';
  let word: Buffer;
  beforeAll(async () => {
    aside = mkdtempSync(join(tmpdir(), 'bm-hostile-aside-'));
    writeFileSync(join(aside, 'evil.js'), attackScript(join(aside, 'pwned')));
    word = await hostileDocx(web.base, join(aside, 'evil.js'), join(aside, 'pwned'));
  });
  afterAll(() => rmSync(aside, { recursive: true, force: true }));

  const cases: [string, (left: string, pwned: string) => void, (page: Page) => Promise<void>, string[]][] = [
    ['quick preview of Markdown', (left, pwned) => writeFileSync(join(left, 'doc.md'), hostileMarkdown(web.base, pwned)), async (page) => {
      await row(page, 0, 'doc').click();
      await page.keyboard.press('Control+q');
      const md = page.locator('[data-testid="qv-markdown"]');
      await md.locator('text=end of document').waitFor({ timeout: 30_000 });
      await md.locator('.md-diagram svg').waitFor();
      await page.waitForFunction(() => (document.querySelector('[data-testid="qv-markdown"] img[alt="local"]') as HTMLImageElement | null)?.naturalWidth === 4);
      await page.waitForFunction(() => (document.querySelector('[data-testid="qv-markdown"] img[alt="web"]') as HTMLImageElement | null)?.naturalWidth === 3);
      // The diagram's click link is gone: clicking its node leaves the page where it is.
      expect(await md.locator('.md-diagram a').count()).toBe(0);
      await md.locator('.md-diagram svg .node').first().click();
    }, ['/ok.png']],
    ['folder introduction', (left, pwned) => {
      mkdirSync(join(left, 'intro'));
      writeFileSync(join(left, 'intro', 'pic.png'), png(4, 3));
      writeFileSync(join(left, 'intro', 'readme.md'), hostileMarkdown(web.base, pwned));
    }, async (page) => {
      await row(page, 0, '[intro]').click();
      await page.keyboard.press('Control+q');
      await page.locator('[data-testid="qv-readme"]').locator('text=end of document').waitFor({ timeout: 30_000 });
      await page.locator('[data-testid="qv-readme"] .md-diagram svg').waitFor();
    }, ['/ok.png']],
    ['Word in the quick preview, its chunk naming a local script', (left) => writeFileSync(join(left, 'doc.docx'), word), async (page) => {
      await row(page, 0, 'doc').click();
      await page.keyboard.press('Control+q');
      await page.locator('[data-testid="docx-body"]').locator('text=After the chunk').waitFor({ timeout: 30_000 });
      await page.frameLocator('iframe.docx-chunk').locator('text=chunk text').waitFor();
    }, []],
    ['Markdown tile', (left, pwned) => writeFileSync(join(left, 'doc.md'), hostileMarkdown(web.base, pwned)), async (page) => {
      await page.keyboard.press('Control+3');
      await page.locator('[data-testid="tile-markdown"]').locator('text=end of document').waitFor({ timeout: 30_000 });
    }, ['/ok.png']],
  ];

  it.each(cases)('%s: nothing runs, nothing is fetched, the page keeps its styles', async (_, write, open, allowed) => {
    const pwned = join(aside, 'pwned');
    const s = await stage(() => {}, [], { 'a.txt': 'a' }, {}, {
      before: (left) => {
        writeFileSync(join(left, 'pic.png'), png(4, 3));
        write(left, pwned);
      },
    });
    const address = s.page.url();
    asked();
    await open(s.page);
    await settled(s.page);
    await s.page.evaluate(markPage);
    expect(asked()).toEqual(allowed);
    expect(await pageState(s.page)).toEqual(OWN);
    expect(existsSync(pwned)).toBe(false);
    expect(s.page.url()).toBe(address);
  });
});

describe('hostile changelog in the update dialog', () => {
  let backend: Backend | undefined;
  let opened: OpenedPage | undefined;
  afterAll(async () => {
    await opened?.close();
    await backend?.stop();
  });

  it('the changelog of an offered version runs and fetches nothing', async () => {
    const body = hostileMarkdown(web.base, '/nonexistent/pwned', `${web.base}/ok.png`);
    manifest = {
      '/latest.json': {
        version: '9.0.0', notes: 'https://example.invalid/notes',
        changelog: { ko: { title: 't', summary: 's', body }, en: { title: 't', summary: 's', body } },
        platforms: { 'linux-x86_64': { url: `${web.base}/pkg`, signature: 'x' } },
      },
    };
    backend = await startBackend({ env: { BM_UPDATE_ENDPOINT: `${web.base}/latest.json` } });
    opened = await openPage(backend, { locale: 'en-US' });
    const page = opened.page;
    await page.locator('.app[data-started="1"]').waitFor();
    asked();
    await page.keyboard.press('Control+p');
    await page.locator('.palette-input').fill('check for updates');
    await expect.poll(() => page.locator('.pal-item .pal-title').first().textContent()).toBe('Check for updates');
    await page.keyboard.press('Enter');
    const log = page.locator('[data-testid="update-log-body"]');
    await log.locator('text=end of document').waitFor({ timeout: 30_000 });
    await log.locator('.md-diagram svg').waitFor();
    await settled(page);
    await page.evaluate(markPage);
    expect(asked().filter((p) => p !== '/ok.png')).toEqual([]);
    expect(await pageState(page)).toEqual(OWN);
  });
});
