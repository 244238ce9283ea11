// The batch-rename and NFC sheets against the real back end.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { row, stage, toast, useStages } from './stage';

useStages(['rename_batch', 'scan_nfd']);

describe('batch rename', () => {
  it('"[N]_[C:3]" renames a and b to a_001 and b_002', async ({ skip }) => {
    const s = await stage(skip, ['rename_batch'], { 'a.txt': 'A', 'b.txt': 'B', 'c.md': 'C' }, {});
    await row(s.page, 0, 'a').click();
    await row(s.page, 0, 'b').click({ modifiers: ['Control'] });
    await s.page.keyboard.press('Control+m');
    const sheet = s.page.locator('.mr-sheet');
    await sheet.locator('.mr-name-mask').fill('[N]_[C:3]');
    await expect.poll(() => sheet.locator('.mr-new').allTextContents()).toEqual(['a_001.txt', 'b_002.txt']);
    await expect.poll(() => sheet.locator('.mr-status').textContent()).toBe('2개 변경 예정');
    await sheet.locator('.mr-apply').click();
    await toast(s.page, '2개 이름 변경 완료').waitFor();
    expect(readdirSync(s.left).sort()).toEqual(['a_001.txt', 'b_002.txt', 'c.md']);
    await row(s.page, 0, 'b_002').waitFor();
    // Undo puts the old names back.
    await s.page.keyboard.press('Control+z');
    await row(s.page, 0, 'a').waitFor();
    expect(readdirSync(s.left).sort()).toEqual(['a.txt', 'b.txt', 'c.md']);
  });
});

describe('batch rename with a regular expression', () => {
  it('an escaped dash in the expression finds the dash, with captures in the replacement', async ({ skip }) => {
    const s = await stage(skip, ['rename_batch'], { 'a-b1.txt': '1', 'a-b2.txt': '2' }, {});
    await row(s.page, 0, 'a-b1').click();
    await row(s.page, 0, 'a-b2').click({ modifiers: ['Control'] });
    await s.page.keyboard.press('Control+m');
    const sheet = s.page.locator('.mr-sheet');
    await sheet.locator('button[title="정규식으로 해석"]').click();
    await sheet.locator('.mr-find').fill('a\\-b(\\d)');
    await sheet.locator('.mr-replace').fill('x$1');
    await expect.poll(() => sheet.locator('.mr-new').allTextContents()).toEqual(['x1.txt', 'x2.txt']);
    expect(await sheet.locator('.mr-find.error').count()).toBe(0);
    await sheet.locator('.mr-apply').click();
    await toast(s.page, '2개 이름 변경 완료').waitFor();
    expect(readdirSync(s.left).sort()).toEqual(['x1.txt', 'x2.txt']);
  });
});

describe('NFC repair', () => {
  it('an NFD folder holding an NFD file is normalised with both renamed', async ({ skip }) => {
    const folder = '한글'.normalize('NFD');
    const file = `${'파일'.normalize('NFD')}.txt`;
    const s = await stage(skip, ['scan_nfd', 'rename_batch'], { [`${folder}/${file}`]: 'x', 'plain.txt': '' }, {});
    await s.page.keyboard.press('Control+p');
    await s.page.locator('.palette-input').fill('nfc');
    await expect.poll(() => s.page.locator('.pal-item .pal-title').first().textContent()).toBe('이름변경 › NFC로 맞추기 (자모 분리)');
    await s.page.keyboard.press('Enter');
    const sheet = s.page.locator('.nfc-sheet');
    await expect.poll(() => sheet.locator('.mr-status').textContent()).toBe('1개 찾음 · 1개 바꿀 예정');
    await sheet.locator('.nfc-recursive input').check();
    await expect.poll(() => sheet.locator('.mr-status').textContent()).toBe('2개 찾음 · 2개 바꿀 예정');
    await sheet.locator('.nfc-apply').click();
    await expect.poll(() => sheet.locator('.mr-status').textContent()).toBe('2개 바뀜 · 0개 건너뜀');
    expect(readdirSync(s.left).sort()).toEqual(['plain.txt', '한글']);
    expect(readdirSync(join(s.left, '한글'))).toEqual(['파일.txt']);
    await sheet.locator('button', { hasText: '닫기' }).click();
    await row(s.page, 0, '[한글]').waitFor();
  });
});
