// Parts of the window whose code the first drawing does not wait for open
// from their keys on the first try right after start: while their code is
// still on its way they show a loading note, never a blank or an error, and
// then the part itself. The page's later code is held back here until the
// key was pressed, so the test never depends on how fast it loads.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { type Backend, type OpenedPage, openPage, startBackend } from './harness';
import { row } from './stage';

let backend: Backend | null = null;
let opened: OpenedPage | null = null;
let root = '';

afterEach(async () => {
  await opened?.close();
  await backend?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
  opened = null;
  backend = null;
  root = '';
});

/**
 * Holds back every script that the page's document does not name (the code
 * loaded on demand) until the function answered is called.
 */
async function holdLaterCode(page: Page): Promise<() => void> {
  let release = () => {};
  const released = new Promise<void>((done) => (release = done));
  const named = new Set<string>();
  await page.route('**/*', async (route) => {
    const request = route.request();
    if (request.resourceType() === 'document') {
      const response = await route.fetch();
      const html = await response.text();
      for (const m of html.matchAll(/\/assets\/[^"]+\.js/g)) named.add(m[0]);
      return route.fulfill({ response, body: html });
    }
    const path = new URL(request.url()).pathname;
    if (path.startsWith('/assets/') && path.endsWith('.js') && !named.has(path)) await released;
    return route.continue();
  });
  return release;
}

async function windowHoldingLaterCode(): Promise<{ page: Page; release(): void }> {
  root = mkdtempSync(join(tmpdir(), 'bm-lazy-'));
  writeFileSync(join(root, 'note.txt'), 'a note written before start\n');
  backend = await startBackend({ args: [`/l=${root}`, `/r=${root}`, '/p=L'] });
  opened = await openPage(backend, { locale: 'ko-KR' });
  const { page } = opened;
  const release = await holdLaterCode(page);
  await page.reload();
  await row(page, 0, 'note').waitFor();
  await row(page, 1, 'note').waitFor();
  return { page, release };
}

describe('parts loaded after the first drawing', () => {
  it.each([
    { part: 'the settings dialog', press: 'Control+Comma', shows: '.settings-dialog' },
    { part: 'the viewer', press: 'F3', shows: '[data-testid="viewer"] [data-testid="edit-view"] .cm-content' },
  ])('$part opens from its key at once after start, with a loading note until its code is there', async ({ press, shows }) => {
    const { page, release } = await windowHoldingLaterCode();
    await row(page, 0, 'note').click();
    await page.keyboard.press(press);
    await page.locator('[data-testid="overlay-loading"]').waitFor();
    expect(await page.locator(shows).count()).toBe(0);
    release();
    await page.locator(shows).waitFor();
    if (press === 'F3') expect(await page.locator(shows).textContent()).toContain('a note written before start');
    expect(await page.locator('[data-testid="overlay-loading"]').count()).toBe(0);
    expect(await page.locator('.toast.error').count()).toBe(0);
  });
});
