// Fields of the window's dialogs against the real back end, as a user types
// into them, and the back end's messages in the page's language.
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { row, stage, useStages } from './stage';

useStages(['list_dir', 'copy_items']);

describe('column presets', () => {
  it('a width is typed digit by digit and brought into range when the field is left', async ({ skip }) => {
    const s = await stage(skip, [], { 'x.txt': 'x' }, {});
    await s.page.keyboard.press('Control+p');
    await s.page.locator('.palette-input').fill('컬럼 구성');
    await s.page.keyboard.press('Enter');
    const width = s.page.locator('.col-manager .columns-pane li input[type="number"]:not([disabled])').first();
    const typeInto = async (text: string) => {
      await width.click();
      await s.page.keyboard.press('Control+a');
      await width.pressSequentially(text);
    };
    await typeInto('120');
    expect(await width.inputValue()).toBe('120');
    await s.page.keyboard.press('Tab');
    await expect.poll(() => width.inputValue()).toBe('120');
    await typeInto('9');
    await s.page.keyboard.press('Tab');
    await expect.poll(() => width.inputValue()).toBe('50');
    await typeInto('4000');
    await s.page.keyboard.press('Enter');
    await expect.poll(() => width.inputValue()).toBe('400');
  });
});

describe('messages of the back end', () => {
  it('a copy that fails is told in English under the English interface', async ({ skip }) => {
    const s = await stage(skip, ['copy_items'], { 'gone.txt': 'g' }, {}, { storage: { 'vq-settings': JSON.stringify({ lang: 'en' }) } });
    await row(s.page, 0, 'gone').click();
    rmSync(join(s.left, 'gone.txt'));
    await s.page.keyboard.press('F5');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    const message = s.page.locator('.toast').filter({ hasText: 'gone.txt' });
    await message.waitFor();
    const text = (await message.textContent()) ?? '';
    expect(text).toMatch(/failed/);
    expect(text).not.toMatch(/[\uac00-\ud7a3]/);
  });
});

describe('viewer', () => {
  it('F3 on a canvas document shows the board of its folder', async ({ skip }) => {
    const s = await stage(skip, [], { 'board.vcanvas': '{}', 'a.txt': 'a' }, {});
    await row(s.page, 0, 'board').click();
    await s.page.keyboard.press('F3');
    const card = s.page.locator('[data-testid="viewer"] [data-testid="canvas-board"][data-ready="1"] [data-cv="card"][data-name="a.txt"]');
    await card.waitFor();
    expect(await s.page.locator('[data-testid="viewer"] [data-testid="viewer-pending"]').count()).toBe(0);
  });
});
