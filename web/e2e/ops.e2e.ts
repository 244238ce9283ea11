// The main road from the keyboard and the mouse, against the real back end on
// generated trees: copy and move with the conflict sheet, new folders, the
// Trash and permanent delete, rename onto an existing name, job cancelling,
// undo, selection, quick search, wildcards, rebinding and the palette.
// A test skips while a command it needs is not in the back end yet.
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { type Tree, invoke, panel, row, stage, toast, useStages } from './stage';

useStages(['list_dir', 'copy_items', 'move_items', 'delete_items', 'rename_item', 'create_dir', 'cancel_job', 'restore_trash']);


describe('file operations', () => {
  it('F5 with one clash shows the sheet; Skip copies the other file and says so', async ({ skip }) => {
    const s = await stage(skip, ['copy_items'], { 'a.txt': 'new a', 'b.txt': 'new b' }, { 'a.txt': 'old a' });
    await s.page.keyboard.press('Control+a');
    await s.page.keyboard.press('F5');
    await expect.poll(() => s.page.locator('.dialog-field').inputValue()).toBe(s.right);
    await s.page.keyboard.press('Enter');
    const sheet = s.page.locator('.conflict-sheet');
    await expect.poll(() => sheet.locator('p').first().textContent()).toBe('2개 중 1개가 대상에 이미 있습니다');
    await sheet.locator('[data-policy="skip"]').click();
    await toast(s.page, '1개 복사 완료, 1개 건너뜀').waitFor();
    expect(readFileSync(join(s.right, 'a.txt'), 'utf8')).toBe('old a');
    expect(readFileSync(join(s.right, 'b.txt'), 'utf8')).toBe('new b');
  });

  it('Overwrite replaces the clashing file', async ({ skip }) => {
    const s = await stage(skip, ['copy_items'], { 'a.txt': 'new a' }, { 'a.txt': 'old a' });
    await row(s.page, 0, 'a').click();
    await s.page.keyboard.press('F5');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    await s.page.locator('.conflict-sheet [data-policy="overwrite"]').click();
    await toast(s.page, '1개 복사 완료').waitFor();
    expect(readFileSync(join(s.right, 'a.txt'), 'utf8')).toBe('new a');
  });

  it('a name that is not UTF-8 shows U+FFFD, and F5 copies it with its exact bytes', async ({ skip }) => {
    const latin1 = Buffer.from('caf\xe9.txt', 'latin1');
    const inside = (dir: string) => Buffer.concat([Buffer.from(`${dir}/`), latin1]);
    const s = await stage(skip, ['copy_items'], {}, {}, { before: (l) => writeFileSync(inside(l), 'latin') });
    const shown = row(s.page, 0, 'caf\uFFFD');
    expect(await shown.getAttribute('data-ext')).toBe('txt');
    await shown.click();
    await s.page.keyboard.press('F5');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    await toast(s.page, '1개 복사 완료').waitFor();
    expect(readdirSync(s.right, { encoding: 'buffer' })).toEqual([latin1]);
    expect(readFileSync(inside(s.right), 'utf8')).toBe('latin');
    await row(s.page, 1, 'caf\uFFFD').waitFor();
  });

  it('F6 moves to the other panel', async ({ skip }) => {
    const s = await stage(skip, ['move_items'], { 'm.txt': 'm' }, {});
    await row(s.page, 0, 'm').click();
    await s.page.keyboard.press('F6');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    await toast(s.page, '1개 이동 완료').waitFor();
    expect([existsSync(join(s.left, 'm.txt')), readFileSync(join(s.right, 'm.txt'), 'utf8')]).toEqual([false, 'm']);
    await row(s.page, 1, 'm').waitFor();
  });

  it('F7 with "a|b" creates both folders', async ({ skip }) => {
    const s = await stage(skip, ['create_dir'], { 'x.txt': 'x' }, {});
    await s.page.keyboard.press('F7');
    await s.page.locator('.dialog-field').fill('a|b');
    await s.page.keyboard.press('Enter');
    await row(s.page, 0, '[b]').waitFor();
    expect([statSync(join(s.left, 'a')).isDirectory(), statSync(join(s.left, 'b')).isDirectory()]).toEqual([true, true]);
  });

  it('F8 moves a file into the Trash of the data folder', async ({ skip }) => {
    const data = mkdtempSync(join(tmpdir(), 'bm-ops-data-'));
    try {
      const s = await stage(skip, ['delete_items'], { 'gone.txt': 'g', 'keep.txt': 'k' }, {}, { env: { XDG_DATA_HOME: data } });
      await row(s.page, 0, 'gone').click();
      await s.page.keyboard.press('F8');
      await s.page.locator('.dialog-confirm button.primary', { hasText: '삭제' }).click();
      await toast(s.page, '1개 항목 삭제 완료').waitFor();
      expect(existsSync(join(s.left, 'gone.txt'))).toBe(false);
      expect(readFileSync(join(data, 'Trash', 'files', 'gone.txt'), 'utf8')).toBe('g');
    } finally {
      rmSync(data, { recursive: true, force: true });
    }
  });

  it('Shift+F8 deletes permanently after confirmation', async ({ skip }) => {
    const s = await stage(skip, ['delete_items'], { 'p.txt': 'p' }, {});
    await row(s.page, 0, 'p').click();
    await s.page.keyboard.press('Shift+F8');
    const confirm = s.page.locator('.dialog-confirm');
    await expect.poll(() => confirm.locator('.dialog-msg').textContent()).toBe('1개 항목을 영구 삭제합니다 (복구 불가):\np.txt');
    expect(existsSync(join(s.left, 'p.txt'))).toBe(true);
    await confirm.locator('button.danger', { hasText: '영구 삭제' }).click();
    await toast(s.page, '1개 항목 삭제 완료').waitFor();
    expect(existsSync(join(s.left, 'p.txt'))).toBe(false);
    expect(existsSync(join(s.backend.home, 'data', 'Trash', 'files', 'p.txt'))).toBe(false);
  });

  it('F2 onto an existing name asks to overwrite, and Cancel keeps both', async ({ skip }) => {
    const s = await stage(skip, ['rename_item'], { 'one.txt': '1', 'two.txt': '2' }, {});
    await row(s.page, 0, 'one').click();
    await s.page.keyboard.press('F2');
    const field = s.page.locator('.rename-input');
    await field.fill('two.txt');
    await field.press('Enter');
    const confirm = s.page.locator('.dialog-confirm');
    await expect.poll(() => confirm.locator('.dialog-msg').textContent()).toBe("'two.txt' 항목이 이미 있습니다. 덮어쓰시겠습니까?");
    await confirm.locator('button', { hasText: '취소' }).click();
    expect([readFileSync(join(s.left, 'one.txt'), 'utf8'), readFileSync(join(s.left, 'two.txt'), 'utf8')]).toEqual(['1', '2']);
  });

  it('a copy that fails on a file named "취소 목록.txt" shows the error, not "cancelled"', async ({ skip }) => {
    // A folder of that name on the other side cannot be overwritten by a file.
    const s = await stage(skip, ['copy_items'], { '취소 목록.txt': 'new' }, { '취소 목록.txt': null, '취소 목록.txt/keep': 'k' });
    await row(s.page, 0, '취소 목록').click();
    await s.page.keyboard.press('F5');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    await s.page.locator('.conflict-sheet [data-policy="overwrite"]').click();
    await s.page.locator('.job-chip.error').waitFor();
    const shown = s.page.locator('.toast.error');
    await expect.poll(() => shown.textContent()).toContain('취소 목록.txt');
    expect(await s.page.locator('.toast', { hasText: '복사 취소됨' }).count()).toBe(0);
    expect(await s.page.locator('.job-chip.cancelled').count()).toBe(0);
    expect(readFileSync(join(s.right, '취소 목록.txt', 'keep'), 'utf8')).toBe('k');
  });

  it('a large copy shows a job chip; cancelling ends it cancelled with no partial file', async ({ skip }) => {
    const tree: Tree = { 'big': null };
    const block = 'x'.repeat(8 * 1024);
    for (let i = 0; i < 10000; i++) tree[`big/f${String(i).padStart(5, '0')}.bin`] = block;
    const s = await stage(skip, ['copy_items', 'cancel_job'], tree, {});
    await row(s.page, 0, '[big]').click();
    await s.page.keyboard.press('F5');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    const chip = s.page.locator('.job-chip');
    await expect.poll(() => chip.locator('.job-count').textContent(), { timeout: 30_000 }).toMatch(/ — [1-9]\d* \/ 10000$/);
    await chip.locator('.job-cancel').click();
    await s.page.locator('.job-chip.cancelled').waitFor();
    await toast(s.page, '복사 취소됨 — 일부 항목은 이미 처리되었을 수 있습니다').waitFor();
    // Whatever was copied before the cancel is whole, under its own name.
    const copied = existsSync(join(s.right, 'big')) ? readdirSync(join(s.right, 'big')) : [];
    for (const name of copied) {
      expect(name).toMatch(/^f\d{5}\.bin$/);
      expect(statSync(join(s.right, 'big', name)).size).toBe(block.length);
    }
    expect(readdirSync(s.right).filter((n) => n !== 'big')).toEqual([]);
  });
});

describe('undo', () => {
  it('undo of a move renamed on a clash gives the old name back', async ({ skip }) => {
    const s = await stage(skip, ['move_items', 'rename_item'], { 'a.txt': 'mine' }, { 'a.txt': 'theirs' });
    await row(s.page, 0, 'a').click();
    await s.page.keyboard.press('F6');
    await s.page.locator('.dialog-field').waitFor();
    await s.page.keyboard.press('Enter');
    await s.page.locator('.conflict-sheet [data-policy="rename"]').click();
    await toast(s.page, '1개 이동 완료').waitFor();
    const renamed = readdirSync(s.right).filter((n) => n !== 'a.txt');
    expect(renamed).toHaveLength(1);
    await s.page.keyboard.press('Control+z');
    await toast(s.page, '실행 취소: 이동 1개').waitFor();
    expect(readFileSync(join(s.left, 'a.txt'), 'utf8')).toBe('mine');
    expect(readdirSync(s.right)).toEqual(['a.txt']);
    expect(readFileSync(join(s.right, 'a.txt'), 'utf8')).toBe('theirs');
  });

  it('F7 on an existing folder says so, and undo then has nothing to remove', async ({ skip }) => {
    const s = await stage(skip, ['create_dir', 'delete_items'], { 'keep/inside.txt': 'mine' }, {});
    await row(s.page, 0, '[keep]').click();
    await s.page.keyboard.press('F7');
    await expect.poll(() => s.page.locator('.dialog-field').inputValue()).toBe('keep');
    await s.page.keyboard.press('Enter');
    await toast(s.page, "'keep'은(는) 이미 있습니다").waitFor();
    await s.page.keyboard.press('Control+z');
    await toast(s.page, '되돌릴 작업이 없습니다').waitFor();
    expect(readFileSync(join(s.left, 'keep', 'inside.txt'), 'utf8')).toBe('mine');
  });

  it('F7 ".." is refused before anything happens', async ({ skip }) => {
    const s = await stage(skip, ['create_dir'], { 'x.txt': '' }, {});
    await s.page.keyboard.press('F7');
    await s.page.locator('.dialog-field').fill('..');
    await s.page.keyboard.press('Enter');
    await toast(s.page, "'..'은(는) 이름으로 쓸 수 없습니다").waitFor();
    await s.page.keyboard.press('Control+z');
    await toast(s.page, '되돌릴 작업이 없습니다').waitFor();
  });

  it('undo of a Trash delete answers as this platform does', async ({ skip }) => {
    const s = await stage(skip, ['delete_items', 'restore_trash'], { 't.txt': 't' }, {});
    await row(s.page, 0, 't').click();
    await s.page.keyboard.press('F8');
    await s.page.locator('.dialog-confirm button.primary').click();
    await toast(s.page, '1개 항목 삭제 완료').waitFor();
    const answer = await invoke(s.backend, 'restore_trash', { paths: [join(s.left, 't.txt')] });
    await s.page.keyboard.press('Control+z');
    const expected = answer.err !== undefined ? `실행 취소 실패: ${answer.err}` : '실행 취소: 삭제 1개';
    await toast(s.page, expected).waitFor();
  });
});

describe('selection and keys', () => {
  it('Ctrl-click selects the cursor row and the clicked one', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': '', 'b.txt': '', 'c.txt': '' }, {});
    await row(s.page, 0, 'a').click();
    await row(s.page, 0, 'c').click({ modifiers: ['Control'] });
    await expect.poll(() => panel(s.page, 0).locator('.row.sel .nm').allTextContents()).toEqual(['a', 'c']);
  });

  it('typing "re" jumps to Report.txt', async ({ skip }) => {
    const s = await stage(skip, [], { 'apple.txt': '', 'Report.txt': '', 'zeta.txt': '' }, {});
    await s.page.keyboard.type('re');
    await expect.poll(() => panel(s.page, 0).locator('.row.cursor .nm').textContent()).toBe('Report');
    await expect.poll(() => panel(s.page, 0).locator('.panel-footer').textContent()).toBe('검색: re');
  });

  it('a wildcard selection picks the matching names', async ({ skip }) => {
    const s = await stage(skip, [], { 'IMG_0001.jpg': '', 'img_0002.JPG': '', 'IMG_01.jpg': '', 'note.txt': '' }, {});
    await s.page.keyboard.press('NumpadAdd');
    await s.page.locator('.dialog-field').fill('IMG_????.jpg');
    await s.page.keyboard.press('Enter');
    await expect.poll(() => panel(s.page, 0).locator('.row.sel .nm').allTextContents()).toEqual(['IMG_0001', 'img_0002']);
  });

  it('copy rebound to Ctrl+K runs on Ctrl+K', async ({ skip }) => {
    const s = await stage(skip, [], { 'k.txt': '' }, {});
    await s.page.keyboard.press('F1');
    await s.page.locator('.cheatsheet button', { hasText: '단축키 변경…' }).click();
    const copyRow = s.page.locator('.km-row[data-action="copy"]');
    await copyRow.locator('.km-add').click();
    await s.page.keyboard.press('Control+k');
    await copyRow.locator('.km-chip', { hasText: 'Ctrl+K' }).waitFor();
    await s.page.keyboard.press('Escape');
    await s.page.locator('.keymap-dialog').waitFor({ state: 'detached' });
    await row(s.page, 0, 'k').click();
    await s.page.keyboard.press('Control+k');
    await expect.poll(() => s.page.locator('.dialog h3').textContent()).toBe('복사');
    expect(await s.page.evaluate(() => JSON.parse(localStorage.getItem('vq-keymap') ?? '{}').copy)).toEqual(['F5', 'Ctrl+K']);
  });

  it('the palette ranks New folder first for "nf"', async ({ skip }) => {
    const s = await stage(skip, [], { 'x.txt': '' }, {});
    await s.page.keyboard.press('Control+p');
    await s.page.locator('.palette-input').fill('nf');
    await expect.poll(() => s.page.locator('.pal-item .pal-title').first().textContent()).toBe('새 폴더 만들기');
  });
});
