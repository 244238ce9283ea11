// Archives in panels against the real back end: an encrypted entry extracted
// through the password loop, and a ZIP edited in place (new folder, rename,
// delete) with its listing following each change.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { invoke, panel, row, stage, toast, useStages } from './stage';
import { makeZip } from './zips';

useStages(['zip_list', 'zip_extract', 'zip_new_entry', 'zip_rename', 'zip_delete', 'zip_add']);

const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');
/** The archives the ZIP suite generates at build time; trad.zip holds secret.txt under the password "right". */
const fixture = (name: string) => join(buildDir, 'tests', 'zipfs', 'fixtures', name);

const dialogMessage = (page: import('playwright-core').Page) => page.locator('.dialog .dialog-msg');

/** An entry's bytes as the archive holds them. */
const entryText = (archive: string, entry: string) =>
  execFileSync('python3', ['-c', 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())', archive, entry]).toString();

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

  it('F5 into a ZIP shown in the other panel adds the file as a job with its chip', async ({ skip }) => {
    const s = await stage(skip, ['zip_add'], { 'a.txt': 'A' }, {}, {
      before: (_left, right) => makeZip(join(right, 'box.zip'), [['old.txt', 'o']]),
    });
    await row(s.page, 1, 'box').dblclick();
    await s.page.locator('.panel[data-panel="1"] .archive-chip').waitFor();
    await row(s.page, 0, 'a').click();
    await s.page.keyboard.press('F5');
    await expect.poll(() => dialogMessage(s.page).textContent()).toContain('1개 항목을 아카이브에 추가합니다');
    await s.page.locator('.dialog button.primary').click();
    await s.page.locator('.job-chip.done').waitFor();
    await toast(s.page, '아카이브에 1개 파일 추가 완료').waitFor();
    expect(await entryPaths(s, join(s.right, 'box.zip'))).toEqual(['a.txt', 'old.txt']);
    expect(entryText(join(s.right, 'box.zip'), 'a.txt')).toBe('A');
  });

  it('F6 out of a ZIP moves a name holding a colon and leaves in the archive what it could not place', async ({ skip }) => {
    const s = await stage(skip, ['zip_delete'], {}, {}, {
      before: (left) => makeZip(join(left, 'box.zip'), [['notes 10:30.txt', 'half past ten\r\n'], ['/abs.txt', 'absolute'], ['keep.txt', 'kept']]),
    });
    const archive = join(s.left, 'box.zip');
    await row(s.page, 0, 'box').dblclick();
    await row(s.page, 0, 'notes 10:30').click();
    await row(s.page, 0, 'abs').click({ modifiers: ['Control'] });
    await s.page.keyboard.press('F6');
    await expect.poll(() => dialogMessage(s.page).textContent()).toContain('2개 항목 (파일 2개');
    await s.page.locator('.dialog button.primary').click();

    await toast(s.page, '1개 파일을 압축에서 꺼내 옮겼습니다').waitFor();
    await toast(s.page, '이름이 안전하지 않은 1개 항목은 풀지 않고 압축에 남겨 두었습니다: abs.txt').waitFor();
    expect(readFileSync(join(s.right, 'notes 10:30.txt'), 'utf8')).toBe('half past ten\r\n');
    expect(existsSync(join(s.right, 'abs.txt'))).toBe(false);
    // The entry that was never extracted is still in the archive, byte for byte.
    expect(await entryPaths(s, archive)).toEqual(['abs.txt', 'keep.txt']);
    expect(entryText(archive, '/abs.txt')).toBe('absolute');
    await expect.poll(() => row(s.page, 0, 'notes 10:30').count()).toBe(0);
  });

  it('a drop from one ZIP onto another is refused, and Copy content reads the entry itself', async ({ skip }) => {
    const s = await stage(skip, ['zip_add', 'read_text_enc'], {}, {}, {
      before: (left, right) => {
        makeZip(join(left, 'one.zip'), [['readme.txt', 'inside the archive\n']]);
        makeZip(join(right, 'two.zip'), [['other.txt', 'other\n']]);
      },
    });
    const target = join(s.right, 'two.zip');
    const before = readFileSync(target);
    await row(s.page, 1, 'two').dblclick();
    await row(s.page, 1, 'other').waitFor();
    await row(s.page, 0, 'one').dblclick();
    await row(s.page, 0, 'readme').waitFor();

    const from = (await row(s.page, 0, 'readme').boundingBox())!;
    const to = (await panel(s.page, 1).locator('.rows-scroll').boundingBox())!;
    await s.page.mouse.move(from.x + 20, from.y + from.height / 2);
    await s.page.mouse.down();
    await s.page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 8 });
    await s.page.mouse.up();
    await toast(s.page, '아카이브에서 아카이브로는 추가할 수 없습니다').waitFor();
    expect(readFileSync(target).equals(before)).toBe(true);

    await s.page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await row(s.page, 0, 'readme').click({ button: 'right' });
    await s.page.locator('.ctx-menu .ctx-item', { hasText: '내용 복사' }).click();
    await toast(s.page, '내용이 클립보드에 복사되었습니다').waitFor();
    expect(await s.page.evaluate(() => navigator.clipboard.readText())).toBe('inside the archive\n');
  });

  it('batch rename inside a ZIP renames every chosen entry in the archive', async ({ skip }) => {
    const s = await stage(skip, ['zip_rename'], {}, {}, {
      before: (left) => makeZip(join(left, 'box.zip'), [['a.txt', '1'], ['b.txt', '2'], ['docs/c.txt', '3']]),
    });
    const archive = join(s.left, 'box.zip');
    await row(s.page, 0, 'box').dblclick();
    await row(s.page, 0, 'a').click();
    await row(s.page, 0, 'b').click({ modifiers: ['Control'] });
    await s.page.keyboard.press('Control+m');
    const sheet = s.page.locator('.mr-sheet');
    await sheet.locator('.mr-name-mask').fill('[N]_x');
    await expect.poll(() => sheet.locator('.mr-new').allTextContents()).toEqual(['a_x.txt', 'b_x.txt']);
    await sheet.locator('.mr-apply').click();
    await toast(s.page, '2개 이름 변경 완료').waitFor();
    expect(await entryPaths(s, archive)).toEqual(['a_x.txt', 'b_x.txt', 'docs/c.txt']);
    await row(s.page, 0, 'a_x').waitFor();
    expect(entryText(archive, 'b_x.txt')).toBe('2');
  });

  it('files dropped from another program onto a ZIP row, then into the open archive, are added to it', async ({ skip }) => {
    const s = await stage(skip, ['zip_add'], {}, { 'first.txt': 'one', 'second.txt': 'two' }, {
      before: (left) => makeZip(join(left, 'box.zip'), [['docs/a.txt', 'a']]),
    });
    const archive = join(s.left, 'box.zip');
    // The window's drop event: the files and the point in device pixels.
    const dropAt = async (target: import('playwright-core').Locator, path: string) => {
      const box = (await target.boundingBox())!;
      const ratio = await s.page.evaluate(() => window.devicePixelRatio || 1);
      await invoke(s.backend, 'plugin:event|emit', {
        event: 'window-file-drop',
        payload: { paths: [path], position: { x: (box.x + box.width / 2) * ratio, y: (box.y + box.height / 2) * ratio } },
      });
      await s.page.locator('.dialog button', { hasText: '추가' }).click();
    };
    await dropAt(row(s.page, 0, 'box'), join(s.right, 'first.txt'));
    await expect.poll(() => entryPaths(s, archive)).toEqual(['docs/a.txt', 'first.txt']);
    await row(s.page, 0, 'box').dblclick();
    await dropAt(row(s.page, 0, '[docs]'), join(s.right, 'second.txt'));
    await expect.poll(() => entryPaths(s, archive)).toEqual(['docs/a.txt', 'docs/second.txt', 'first.txt']);
    expect(entryText(archive, 'docs/second.txt')).toBe('two');
  });

  it('an entry stored as "../evil.txt" is a file row of its own, never a second parent row', async ({ skip }) => {
    const s = await stage(skip, [], {}, {}, {
      before: (left) => makeZip(join(left, 'box.zip'), [['../evil.txt', 'e'], ['ok.txt', 'o']]),
    });
    await row(s.page, 0, 'box').dblclick();
    await expect.poll(() => panel(s.page, 0).locator('.row .nm').allTextContents()).toEqual(['[..]', '../evil', 'ok']);
  });

  it('F3 inside a ZIP steps to the next and previous entries, each extracted in turn', async ({ skip }) => {
    const s = await stage(skip, ['zip_extract'], {}, {}, {
      before: (left) => makeZip(join(left, 'box.zip'), [['one.txt', 'first entry'], ['two.txt', 'second entry']]),
    });
    await row(s.page, 0, 'box').dblclick();
    await row(s.page, 0, 'one').click();
    await s.page.keyboard.press('F3');
    const viewer = s.page.locator('[data-testid="viewer"]');
    await viewer.locator('.cm-content:has-text("first entry")').waitFor();
    expect(await viewer.locator('[data-testid="viewer-prev"]').isDisabled()).toBe(true);
    await viewer.locator('[data-testid="viewer-next"]').click();
    await viewer.locator('.cm-content:has-text("second entry")').waitFor();
    expect(await s.page.locator('[data-testid="viewer-name"]').textContent()).toBe('two.txt');
    await s.page.locator('[data-testid="viewer-prev"]').click();
    await s.page.locator('[data-testid="viewer"] .cm-content:has-text("first entry")').waitFor();
  });

  it('a ZIP entry edited in the F3 viewer and saved goes back into the archive', async ({ skip }) => {
    const s = await stage(skip, ['zip_add', 'write_text_enc'], {}, {}, {
      before: (left) => makeZip(join(left, 'box.zip'), [['first.txt', '1'], ['docs/memo.txt', 'memo'], ['last.txt', '3']]),
    });
    const archive = join(s.left, 'box.zip');
    await row(s.page, 0, 'box').dblclick();
    await row(s.page, 0, '[docs]').dblclick();
    await row(s.page, 0, 'memo').click();
    await s.page.keyboard.press('F3');
    await s.page.locator('[data-testid="edit-view"] .cm-content:has-text("memo")').waitFor();
    await s.page.click('.cm-content');
    await s.page.keyboard.press('Control+End');
    await s.page.keyboard.insertText(' edited');
    await s.page.keyboard.press('Control+s');
    await s.page.locator('[data-testid="edit-saved"]').waitFor();
    expect(entryText(archive, 'docs/memo.txt')).toBe('memo edited');
    // In its place, the others untouched.
    const order = execFileSync('python3', ['-c', 'import sys, zipfile; print(*zipfile.ZipFile(sys.argv[1]).namelist())', archive]).toString();
    expect(order.trim()).toBe('first.txt docs/memo.txt last.txt');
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
