// The settings dialog in the real page against the real back end: search,
// reset with undo, and export then import through the settings file. The
// system's file dialogs are the one part played by the test: it answers the
// dialog operation with the path a user would have chosen.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { started } from './mainwin_tree';
import { answerDialog, openSettings } from './settings_page';

const stored = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('vq-settings') ?? '{}') as Record<string, unknown>);

describe('settings dialog', () => {
  let backend: Backend;
  let opened: OpenedPage | undefined;
  const files = mkdtempSync(join(tmpdir(), 'bm-settings-'));

  beforeAll(async () => {
    backend = await startBackend();
    opened = await openPage(backend, { locale: 'en-US' });
  });
  afterAll(async () => {
    await opened?.close();
    await backend?.stop();
    rmSync(files, { recursive: true, force: true });
  });

  it('a search for "thumb" lists the thumbnail settings first and offers the file-list page', async () => {
    const { page } = opened!;
    await openSettings(page);
    await page.fill('.set-search', 'thumb');
    const rows = page.locator('.set-found .set-row');
    await expect.poll(() => rows.count()).toBeGreaterThanOrEqual(3);
    const keys = await rows.evaluateAll((els) => els.slice(0, 3).map((e) => e.getAttribute('data-key')));
    expect(keys.sort()).toEqual(['listThumbs', 'thumbDiskCache', 'thumbSize']);
    expect(await page.locator('.set-goto-page[data-page="files"]').textContent()).toBe('File list →');
  });

  it('resets three changed settings and undoes the reset', async () => {
    const { page } = opened!;
    const changed = { showHidden: true, thumbSize: 'xl', confirmDelete: false };
    await openSettings(page, changed);
    await expect.poll(() => page.locator('.set-changed-toggle').textContent()).toBe('Changed 3');
    await page.locator('.set-reset-all').click();
    await expect.poll(() => page.locator('.set-confirm').textContent()).toContain('Reset 3 changed settings to defaults (theme & shortcuts excluded).');
    await page.locator('.set-confirm button.danger').click();
    await page.locator('.toast', { hasText: 'Reset 3 settings to defaults' }).waitFor();
    expect(await stored(page)).toMatchObject({ showHidden: false, thumbSize: 'm', confirmDelete: true });
    await expect.poll(() => page.locator('.set-changed-toggle').textContent()).toBe('Changed 0');
    await page.locator('.set-undo button', { hasText: 'Undo' }).click();
    await page.locator('.toast', { hasText: 'Reset undone' }).waitFor();
    expect(await stored(page)).toMatchObject(changed);
    await expect.poll(() => page.locator('.set-changed-toggle').textContent()).toBe('Changed 3');
  });

  it('exports every stored key to a file and imports it back', async () => {
    const { page } = opened!;
    await openSettings(page, { showHidden: true, weatherCity: 'Exportville' });
    await page.evaluate(() => localStorage.setItem('vq-keymap', JSON.stringify({ copy: ['F5', 'Ctrl+K'] })));
    const file = join(files, 'mine.json');
    await answerDialog(page, 'save', file);
    await page.locator('.set-export').click();
    await page.locator('.toast', { hasText: 'Settings exported (favorites & tab session included)' }).waitFor();
    expect(existsSync(file)).toBe(true);
    const written = JSON.parse(readFileSync(file, 'utf8')) as { app: string; data: Record<string, string> };
    expect(written.app).toBe('brindlemoss');
    expect(JSON.parse(written.data['vq-settings'])).toMatchObject({ showHidden: true, weatherCity: 'Exportville' });

    await openSettings(page, { weatherCity: 'Elsewhere' });
    await answerDialog(page, 'open', file);
    await page.locator('.set-import').click();
    await page.locator('.toast', { hasText: /^Imported \d+ items — reloading to apply/ }).waitFor();
    await page.waitForFunction(() => !document.querySelector('.settings-dialog'), undefined, { timeout: 20_000 });
    await started(page);
    expect(await stored(page)).toMatchObject({ showHidden: true, weatherCity: 'Exportville' });
    expect(await page.evaluate(() => localStorage.getItem('vq-keymap'))).toBe(JSON.stringify({ copy: ['F5', 'Ctrl+K'] }));
  });
});
