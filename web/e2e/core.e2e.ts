// The page core against the real back end through its loopback host:
// languages, theme, settings persistence and transfer, and links.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { openPage, startBackend, type Backend, type OpenedPage } from './harness';

describe('page core in Chromium', () => {
  let backend: Backend;
  const opened: OpenedPage[] = [];

  beforeAll(async () => {
    backend = await startBackend();
  });

  afterEach(async () => {
    while (opened.length) await opened.pop()!.close();
  });

  afterAll(async () => {
    await backend?.stop();
  });

  async function open(locale = 'en-US', path?: string): Promise<Page> {
    const o = await openPage(backend, { locale, path: path ?? '/?page=core' });
    opened.push(o);
    if (!path) await o.page.waitForSelector('[data-testid="theme-modes"]');
    return o.page;
  }

  const bodyBackground = (page: Page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);

  it.each([['ko-KR', '🌙 다크', '숨김 파일 표시'], ['en-US', '🌙 Dark', 'Show hidden files']])(
    'speaks the language of a %s browser', async (locale, darkLabel, hiddenLabel) => {
      const page = await open(locale);
      await expect(page.locator('[data-mode="dark"]').textContent()).resolves.toBe(darkLabel);
      await expect(page.locator('main').textContent()).resolves.toContain(hiddenLabel);
      await expect(page.locator('h1').textContent()).resolves.toBe('brindlemoss');
    });

  it('switching the theme to Dark changes the background, and the choice survives a reload', async () => {
    const page = await open();
    expect(await bodyBackground(page)).toBe('rgb(243, 239, 228)');
    await page.click('[data-mode="dark"]');
    expect(await bodyBackground(page)).toBe('rgb(22, 22, 26)');
    await page.reload();
    await page.waitForSelector('[data-testid="theme-modes"]');
    expect(await bodyBackground(page)).toBe('rgb(22, 22, 26)');
  });

  it('a setting survives a reload', async () => {
    const page = await open();
    const box = page.locator('[data-testid="showHidden"]');
    expect(await box.isChecked()).toBe(false);
    await box.check();
    await page.reload();
    await page.waitForSelector('[data-testid="theme-modes"]');
    expect(await page.locator('[data-testid="showHidden"]').isChecked()).toBe(true);
  });

  it('exported settings import into an emptied page', async () => {
    const page = await open('ko-KR');
    await page.locator('[data-testid="showHidden"]').check();
    await page.click('[data-testid="export"]');
    const text = await page.locator('[data-testid="transfer"]').inputValue();
    expect(JSON.parse(text)).toMatchObject({ app: 'brindlemoss', version: 1 });
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.waitForSelector('[data-testid="theme-modes"]');
    expect(await page.locator('[data-testid="showHidden"]').isChecked()).toBe(false);
    await page.locator('[data-testid="transfer"]').fill(text);
    await page.click('[data-testid="import"]');
    await expect(page.locator('[data-testid="note"]').textContent()).resolves.toMatch(/^\d+개 항목을 가져왔습니다$/);
    await page.reload();
    await page.waitForSelector('[data-testid="theme-modes"]');
    expect(await page.locator('[data-testid="showHidden"]').isChecked()).toBe(true);
  });

  it('a foreign settings file is refused with its message', async () => {
    const page = await open('ko-KR');
    await page.locator('[data-testid="transfer"]').fill('{"app":"other","data":{"vq-x":"1"}}');
    await page.click('[data-testid="import"]');
    await expect(page.locator('[data-testid="note"]').textContent()).resolves.toBe('brindlemoss 설정 파일이 아닙니다');
  });

  it('a web link goes to open_path and the page stays where it is', async () => {
    const page = await open();
    const before = page.url();
    const sent = page.waitForRequest((r) => r.url().includes('/__bm/invoke/open_path'));
    await page.evaluate(() => {
      const a = document.createElement('a');
      a.href = 'https://example.org/docs';
      a.id = 'outside';
      a.textContent = 'docs';
      document.querySelector('main')!.appendChild(a);
    });
    await page.click('#outside');
    const request = await sent;
    expect(JSON.parse(request.postData() ?? '{}')).toEqual({ path: 'https://example.org/docs' });
    expect(page.url()).toBe(before);
    await expect(page.locator('h1').textContent()).resolves.toBe('brindlemoss');
  });

  it('a stand-alone viewer window routes its file and shows its kind and name', async () => {
    const page = await open('en-US', '/viewerwin.html?path=%2Ftmp%2Fpage.html&name=page.html');
    await expect(page.locator('[data-testid="viewer"]').getAttribute('data-kind')).resolves.toBe('html');
    await expect(page.locator('[data-testid="viewer-name"]').textContent()).resolves.toBe('page.html');
    expect(await page.title()).toBe('page.html');
  });
});
