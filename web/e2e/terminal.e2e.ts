// The terminal pane against the real back end: a shell over a
// pseudo-terminal that starts in the active panel's folder, follows the panel
// into a folder whose name needs quoting, and survives hiding.
import { mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { windowOn } from './stage';

let cleanup: (() => Promise<void>) | null = null;
afterEach(async () => {
  await cleanup?.();
  cleanup = null;
});

/** What the emulator shows, spaces as typed. */
const screen = (page: Page) =>
  page.locator('.term-pane .xterm-rows').evaluate((el) => (el.textContent ?? '').replace(/\u00a0/g, ' '));

async function runPwd(page: Page) {
  await page.locator('.term-pane .term-box').click();
  await page.keyboard.type('pwd');
  await page.keyboard.press('Enter');
}

describe('terminal pane', () => {
  it('pwd shows the panel folder, also after following into a folder named it\'s "x"', async () => {
    const root = mkdtempSync(join(tmpdir(), 'bm-term-'));
    const plain = join(root, 'plain');
    const odd = join(plain, `it's "x"`);
    mkdirSync(odd, { recursive: true });
    const win = await windowOn(root, [`/l=${plain}`, `/r=${root}`, '/p=L'], { SHELL: '/bin/sh' });
    cleanup = win.close;
    const { page } = win;
    const oddRow = page.locator('.panel[data-panel="0"] .row', { hasText: `it's "x"` });
    await oddRow.waitFor();

    await page.keyboard.press('Control+Backquote');
    await page.locator('.term-pane .xterm-rows').waitFor();
    await expect.poll(() => screen(page)).toMatch(/[#$] /);
    await runPwd(page);
    await expect.poll(() => screen(page)).toContain(plain);

    await oddRow.dblclick();
    await expect.poll(() => page.locator('.term-pane .term-cwd').textContent()).toContain(`it's "x"`);
    // The pane types its cd into the shell; keys typed before the shell has
    // taken it and prompted again could land in the middle of that line.
    await expect.poll(() => screen(page)).toMatch(/s "x"'\s*[#$] \s*$/);
    await runPwd(page);
    await expect.poll(() => screen(page)).toContain(odd);

    // The toggle key inside the emulator hides the pane and types nothing; the session lives on.
    await page.keyboard.press('Control+Backquote');
    await page.locator('.term-pane').waitFor({ state: 'hidden' });
    await page.keyboard.press('Control+Backquote');
    await page.locator('.term-pane').waitFor({ state: 'visible' });
    expect(await screen(page)).toContain(odd);
  });
});
