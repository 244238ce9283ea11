// A large folder against the real back end: its first rows show while the
// rest is still on its way, and the panel ends with every entry, sorted.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { panel, row, stage, useStages } from './stage';

useStages(['list_dir', 'list_dir_stream']);

const FOLDERS = 3;

describe('a large folder', () => {
  // The larger one is sorted as its parts come, past the rows shown in parts.
  it.for([50_000, 140_000])('of %i files shows its first rows early and ends with every entry in order', { timeout: 120_000 }, async (FILES, { skip }) => {
    // The start folder holds the big one alone: its footer counts no file.
    const s = await stage(skip, ['list_dir_stream'], {}, {}, {
      before: (left) => {
        const big = join(left, 'big');
        mkdirSync(big);
        for (let i = 1; i <= FILES; i++) writeFileSync(join(big, `file${i}.txt`), '');
        for (let i = 1; i <= FOLDERS; i++) mkdirSync(join(big, `sub${i}`));
      },
    });
    const footer = panel(s.page, 0).locator('.panel-footer');
    // Every footer the panel shows on the way, recorded as the page draws it.
    await footer.evaluate((el) => {
      const seen: string[] = ((window as unknown as { footers: string[] }).footers = []);
      new MutationObserver(() => seen.push(el.textContent ?? '')).observe(el, { subtree: true, childList: true, characterData: true });
    });
    await row(s.page, 0, '[big]').dblclick();

    const whole = `폴더 ${FOLDERS}, 파일 ${FILES}개 (0 B)`;
    await expect.poll(() => footer.textContent(), { timeout: 30_000 }).toBe(whole);
    // Before the whole, the panel showed a part of it.
    const footers = await s.page.evaluate(() => (window as unknown as { footers: string[] }).footers);
    const counts = footers.map((f) => /파일 (\d+)개/.exec(f)).filter((m) => m !== null).map((m) => Number(m![1]));
    expect(counts.some((n) => n > 0 && n < FILES)).toBe(true);
    expect(counts.at(-1)).toBe(FILES);

    // Folders first, then the files in natural order: file50000 is the last row.
    const first = panel(s.page, 0).locator('.row .nm');
    await expect.poll(() => first.nth(1).textContent()).toBe('[sub1]');
    await s.page.keyboard.press('End');
    await expect.poll(() => panel(s.page, 0).locator('.row.cursor .nm').textContent()).toBe(`file${FILES}`);
    await s.page.keyboard.press('ArrowUp');
    await expect.poll(() => panel(s.page, 0).locator('.row.cursor .nm').textContent()).toBe(`file${FILES - 1}`);
  });
});
