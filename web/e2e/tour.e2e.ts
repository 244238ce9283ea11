// The welcome tour against the real back end: shown on the first start, kept
// from the panels, remembered as seen across a restart (the page's storage
// carried over as the window's web view keeps it), and opened again from the
// help menu and the palette.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { started } from './mainwin_tree';

const tour = (page: Page) => page.locator('.dialog.tour');
const slideAt = (page: Page) => tour(page).getAttribute('data-slide');
const cursorRow = (page: Page) => page.locator('.panel.active .cursor').getAttribute('data-index');

async function run(storage: Record<string, string> = {}): Promise<{ backend: Backend; opened: OpenedPage }> {
  const backend = await startBackend();
  const opened = await openPage(backend, { tour: true, storage });
  await started(opened.page);
  return { backend, opened };
}

describe('welcome tour', () => {
  it('runs once, stays closed after a restart, and opens again from the help menu and the palette', async () => {
    let first: { backend: Backend; opened: OpenedPage } | null = await run();
    let stored: Record<string, string>;
    try {
      const { page } = first.opened;
      await expect.poll(() => tour(page).locator('h3').textContent()).toBe('brindlemoss에 오신 걸 환영합니다');
      const cursor = await cursorRow(page);
      for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowRight');
      expect(await slideAt(page)).toBe('3');
      expect(await tour(page).locator('h3').textContent()).toBe('플러그인과 개인화');
      expect(await tour(page).locator('button').allTextContents()).toEqual(['건너뛰기', '이전', '플러그인 살펴보기', '시작하기']);
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowDown');
      expect(await slideAt(page)).toBe('2');
      expect(await tour(page).locator('kbd').allTextContents()).toEqual(['Ctrl+P', 'F1']);
      expect(await cursorRow(page)).toBe(cursor);
      expect(await page.evaluate(() => localStorage.getItem('vq-onboarded'))).toBeNull();
      await page.keyboard.press('Escape');
      await tour(page).waitFor({ state: 'detached' });
      stored = await page.evaluate(() => ({ ...localStorage }));
      expect(stored['vq-onboarded']).toBe('1');
    } finally {
      await first.opened.close();
      await first.backend.stop();
      first = null;
    }

    const again = await run(stored);
    try {
      const { page } = again.opened;
      await page.waitForTimeout(1000);
      expect(await tour(page).count()).toBe(0);
      await page.locator('.mb-btn', { hasText: '도움말' }).click();
      await page.locator('.mb-menu .ctx-item', { hasText: '둘러보기 (소개 투어)' }).click();
      await expect.poll(() => slideAt(page)).toBe('0');
      await tour(page).locator('button', { hasText: '건너뛰기' }).click();
      await tour(page).waitFor({ state: 'detached' });

      await page.keyboard.press('Control+p');
      await page.locator('.palette-input').fill('둘러보기');
      await page.keyboard.press('Enter');
      await expect.poll(() => slideAt(page)).toBe('0');
      for (let i = 0; i < 3; i++) await tour(page).locator('button', { hasText: '다음' }).click();
      await tour(page).locator('button', { hasText: '플러그인 살펴보기' }).click();
      await tour(page).waitFor({ state: 'detached' });
      await expect.poll(() => page.locator('.plugin-manager [role="tab"][aria-selected="true"]').textContent()).toBe('디렉토리');
    } finally {
      await again.opened.close();
      await again.backend.stop();
    }
  });
});
