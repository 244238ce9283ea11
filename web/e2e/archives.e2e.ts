// Archives in panels against the real back end: an encrypted entry extracted
// through the password loop, and a ZIP edited in place (new folder, rename,
// delete) with its listing following each change.
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { invoke, row, stage, toast, useStages } from './stage';

useStages(['zip_list', 'zip_extract', 'zip_new_entry', 'zip_rename', 'zip_delete']);

const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');
/** The archives the ZIP suite generates at build time; trad.zip holds secret.txt under the password "right". */
const fixture = (name: string) => join(buildDir, 'tests', 'zipfs', 'fixtures', name);

const dialogMessage = (page: import('playwright-core').Page) => page.locator('.dialog .dialog-msg');

async function entryPaths(s: Awaited<ReturnType<typeof stage>>, archive: string): Promise<string[]> {
  const r = await invoke(s.backend, 'zip_list', { archivePath: archive });
  return ((r.ok ?? []) as { path: string }[]).map((e) => e.path).sort();
}

describe('archives in panels', () => {
  it('an encrypted entry extracts after a wrong and then the right password', async ({ skip }) => {
    const s = await stage(skip, ['zip_extract'], { 'keep.txt': 'k' }, {}, {
      before: (left) => copyFileSync(fixture('trad.zip'), join(left, 'trad.zip')),
    });
    await row(s.page, 0, 'trad').dblclick();
    await s.page.locator('.panel[data-panel="0"] .archive-chip').waitFor();
    await row(s.page, 0, 'secret').click();
    await s.page.keyboard.press('F5');
    await expect.poll(() => dialogMessage(s.page).textContent()).toContain('1개 항목 (파일 1개');
    await s.page.locator('.dialog button.primary').click();

    await expect.poll(() => dialogMessage(s.page).textContent()).toBe("'trad.zip'은(는) 암호가 걸려 있습니다. 암호를 입력하세요:");
    await s.page.locator('.dialog-field').fill('wrong');
    await s.page.keyboard.press('Enter');
    await expect.poll(() => dialogMessage(s.page).textContent()).toBe("암호가 맞지 않습니다. 'trad.zip'의 암호를 다시 입력하세요:");
    await s.page.locator('.dialog-field').fill('right');
    await s.page.keyboard.press('Enter');

    await toast(s.page, '1개 파일 추출 완료').waitFor();
    expect(readFileSync(join(s.right, 'secret.txt'), 'utf8')).toBe('top secret\n'.repeat(50));
    await row(s.page, 1, 'secret').waitFor();
  });

  it('a new folder, a rename and a delete inside a ZIP show in its listing', async ({ skip }) => {
    const s = await stage(skip, ['zip_new_entry', 'zip_rename', 'zip_delete'], { 'src/a.txt': 'a', 'src/docs/b.txt': 'b' }, {}, {
      before: (left) => execFileSync('zip', ['-q', '-r', join(left, 'box.zip'), 'a.txt', 'docs'], { cwd: join(left, 'src') }),
    });
    const archive = join(s.left, 'box.zip');
    await row(s.page, 0, 'box').dblclick();
    await row(s.page, 0, '[docs]').waitFor();

    await s.page.keyboard.press('F7');
    await expect.poll(() => s.page.locator('.dialog h3').textContent()).toBe('새 폴더 (압축 안)');
    await s.page.locator('.dialog-field').fill('made');
    await s.page.keyboard.press('Enter');
    await row(s.page, 0, '[made]').waitFor();
    expect(await entryPaths(s, archive)).toContain('made');

    await row(s.page, 0, 'a').click();
    await s.page.keyboard.press('F2');
    await s.page.locator('.rename-input').fill('renamed.txt');
    await s.page.keyboard.press('Enter');
    await row(s.page, 0, 'renamed').waitFor();
    expect(await entryPaths(s, archive)).toEqual(['docs', 'docs/b.txt', 'made', 'renamed.txt']);

    await row(s.page, 0, '[made]').click();
    await s.page.keyboard.press('F8');
    await expect.poll(() => s.page.locator('.dialog h3').textContent()).toBe('아카이브에서 삭제');
    await s.page.locator('.dialog button.danger').click();
    await toast(s.page, '아카이브에서 1개 항목 삭제 완료').waitFor();
    await expect.poll(() => row(s.page, 0, '[made]').count()).toBe(0);
    expect(await entryPaths(s, archive)).toEqual(['docs', 'docs/b.txt', 'renamed.txt']);
  });
});
