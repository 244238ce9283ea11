// Steps the settings dialog's browser tests share.
import type { Page } from 'playwright-core';
import { started } from './mainwin_tree';

/** The next open or save dialog answers `path`. */
export async function answerDialog(page: Page, op: 'open' | 'save', path: string): Promise<void> {
  await page.route(`**/__bm/invoke/${encodeURIComponent(`plugin:dialog|${op}`)}`, (route) =>
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: path }) }), { times: 1 });
}

/** Fresh page state with the given stored settings, then the settings dialog. */
export async function openSettings(page: Page, settings: Record<string, unknown> = {}): Promise<void> {
  await page.evaluate((s) => {
    localStorage.clear();
    localStorage.setItem('vq-settings', JSON.stringify(s));
  }, settings);
  await page.reload();
  await started(page);
  await page.keyboard.press('Control+Comma');
  await page.locator('.settings-dialog').waitFor();
}

/** Opens a page of the settings dialog through its group and sub-tab. */
export async function showPage(page: Page, group: string, sub?: string): Promise<void> {
  await page.locator(`.set-nav-group[data-group="${group}"]`).click();
  if (sub) await page.locator(`.set-subtabs button[data-page="${sub}"]`).click();
  await page.locator(`.set-page-title[data-page="${sub ?? group}"]`).waitFor();
}
