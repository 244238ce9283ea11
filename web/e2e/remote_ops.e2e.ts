// File operations in a network folder against the real back end and the
// suite's sshd on 127.0.0.1: uploads and downloads of a folder tree compared
// byte for byte, moves, the pre-check, cancelling, new folder, rename, delete,
// F3 and the quick preview, drops both ways, and the refusals.
import { existsSync, mkdirSync, readFileSync, readdirSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { MIXED_TREE, addBinary, connection, goTo, ownTree, roundTrip, serverFolder, sftpNames } from './remote_support';
import { useSshd } from './sshd';
import { type Stage, type Tree, panel, row, stage, toast, useStages } from './stage';

useStages(['net_register', 'net_list', 'net_upload', 'net_download', 'net_mkdir', 'net_renmov', 'net_delete', 'net_fetch', 'cancel_job']);

const sshd = useSshd();
const connections = () => ({ 'vq-net-conns': JSON.stringify([connection('loop', sshd()), connection('loop2', sshd())]) });

/** A stage whose right panel shows the folder `folder` of the connection "loop". */
async function remoteStage(skip: () => void, needs: string[], left: Tree, folder: string, before?: (left: string) => void): Promise<Stage> {
  const s = await stage(skip, needs, left, {}, { storage: connections(), before: (l) => before?.(l) });
  await goTo(s.page, 1, `::wfx\\loop\\${folder}`);
  await expect.poll(() => panel(s.page, 1).locator('.virtual-path').textContent()).toBe(`🌐 loop › ${folder}`);
  return s;
}

/** A file of `size` bytes that takes no room on disk. */
function sparse(path: string, size: number) {
  writeFileSync(path, '');
  truncateSync(path, size);
}

async function pressAndConfirm(s: Stage, key: string) {
  await s.page.keyboard.press(key);
  await s.page.locator('.dialog-field').waitFor();
  await s.page.keyboard.press('Enter');
}

describe('transfers with an SFTP folder', () => {
  it('a folder tree of mixed files goes up and comes back down byte-identical', async ({ skip }) => {
    const up = serverFolder(sshd(), 'up1');
    const s = await remoteStage(skip, ['net_upload', 'net_download'], MIXED_TREE, 'up1', addBinary);
    await roundTrip(s, up, join(s.left, '..', 'back'));
    expect(sftpNames(sshd(), 'up1/tree')).toEqual(['a.txt', 'empty', 'sub', '한글 이름.txt']);
  });

  it('a move removes the sources only once they arrived', async ({ skip }) => {
    const locked = join(sshd().home, 'locked');
    mkdirSync(locked, { recursive: true }); // the server's own: the test account may not write here
    serverFolder(sshd(), 'mv');
    const s = await remoteStage(skip, ['net_upload'], { 'm1.txt': 'one', 'm2.txt': 'two' }, 'locked');
    await panel(s.page, 0).locator('.rows-scroll').click({ position: { x: 5, y: 5 } });
    await s.page.keyboard.press('Control+a');
    await pressAndConfirm(s, 'F6');
    await s.page.locator('.job-chip.error').waitFor();
    expect([existsSync(join(s.left, 'm1.txt')), existsSync(join(s.left, 'm2.txt'))]).toEqual([true, true]);

    await goTo(s.page, 1, '::wfx\\loop\\mv');
    await panel(s.page, 0).locator('.rows-scroll').click({ position: { x: 5, y: 5 } });
    await s.page.keyboard.press('Control+a');
    await pressAndConfirm(s, 'F6');
    await toast(s.page, '2개 이동 완료').waitFor();
    expect(sftpNames(sshd(), 'mv')).toEqual(['m1.txt', 'm2.txt']);
    expect(readFileSync(join(sshd().home, 'mv', 'm2.txt'), 'utf8')).toBe('two');
    expect(readdirSync(s.left)).toEqual([]);
  });

  it('the pre-check offers overwrite and skip; skip leaves the remote file untouched', async ({ skip }) => {
    const dir = serverFolder(sshd(), 'pc');
    writeFileSync(join(dir, 'a.txt'), 'remote a');
    ownTree(sshd(), dir);
    const s = await remoteStage(skip, ['net_upload'], { 'a.txt': 'local a', 'b.txt': 'local b' }, 'pc');
    await panel(s.page, 0).locator('.rows-scroll').click({ position: { x: 5, y: 5 } });
    await s.page.keyboard.press('Control+a');
    await pressAndConfirm(s, 'F5');
    const sheet = s.page.locator('.conflict-sheet');
    await sheet.waitFor();
    expect(await sheet.locator('[data-policy]').evaluateAll((els) => els.map((e) => e.getAttribute('data-policy')))).toEqual(['overwrite', 'skip']);
    await sheet.locator('[data-policy="skip"]').click();
    await toast(s.page, '1개 복사 완료').waitFor();
    expect([readFileSync(join(dir, 'a.txt'), 'utf8'), readFileSync(join(dir, 'b.txt'), 'utf8')]).toEqual(['remote a', 'local b']);
  });

  it('cancelling an upload or a download leaves no partial file on either side', async ({ skip }) => {
    const big = 2 * 1024 * 1024 * 1024;
    const dir = serverFolder(sshd(), 'cx');
    const s = await remoteStage(skip, ['net_upload', 'net_download', 'cancel_job'], {}, 'cx', (l) => sparse(join(l, 'big.bin'), big));
    // Cancelled once the file is under way; the job has answered when its chip ends cancelled.
    const cancelRunning = async (name: string) => {
      const chip = s.page.locator('.job-chip.running');
      await expect.poll(() => chip.locator('.job-count').textContent(), { timeout: 30_000 }).toContain(name);
      const id = await chip.getAttribute('data-job');
      await chip.locator('.job-cancel').click();
      await s.page.locator(`.job-chip.cancelled[data-job="${id}"]`).waitFor();
    };
    await row(s.page, 0, 'big').click();
    await pressAndConfirm(s, 'F5');
    await cancelRunning('big.bin');
    await toast(s.page, '복사 취소됨').waitFor();
    expect(readdirSync(dir)).toEqual([]);

    const down = serverFolder(sshd(), 'cx-down');
    sparse(join(down, 'huge.bin'), big);
    ownTree(sshd(), down);
    const landing = join(s.left, '..', 'landing');
    mkdirSync(landing);
    await goTo(s.page, 1, '::wfx\\loop\\cx-down');
    await row(s.page, 1, 'huge').click();
    await s.page.keyboard.press('F5');
    await s.page.locator('.dialog-field').fill(landing);
    await s.page.keyboard.press('Enter');
    await cancelRunning('huge.bin');
    expect(readdirSync(landing)).toEqual([]);
    expect(readdirSync(down)).toEqual(['huge.bin']);
  });
});

describe('changes inside an SFTP folder', () => {
  it('F7, F2 and F8 change the remote; F3 and the quick preview show a remote text file', async ({ skip }) => {
    const dir = serverFolder(sshd(), 'ed');
    writeFileSync(join(dir, 'hello.txt'), 'from sftp\n');
    writeFileSync(join(dir, 'old.txt'), 'old');
    ownTree(sshd(), dir);
    const s = await remoteStage(skip, ['net_mkdir', 'net_renmov', 'net_delete', 'net_fetch'], { 'x.txt': 'x' }, 'ed');

    await s.page.keyboard.press('F7');
    await s.page.locator('.dialog', { hasText: '새 원격 폴더' }).waitFor();
    await s.page.locator('.dialog-field').fill('made');
    await s.page.keyboard.press('Enter');
    await row(s.page, 1, '[made]').waitFor();
    expect(sftpNames(sshd(), 'ed')).toEqual(['hello.txt', 'made', 'old.txt']);

    await row(s.page, 1, 'old').click();
    await s.page.keyboard.press('F2');
    await s.page.locator('.rename-input').fill('new.txt');
    await s.page.locator('.rename-input').press('Enter');
    await row(s.page, 1, 'new').waitFor();
    expect(sftpNames(sshd(), 'ed')).toEqual(['hello.txt', 'made', 'new.txt']);

    await row(s.page, 1, 'new').click();
    await s.page.keyboard.press('F8');
    const confirm = s.page.locator('.dialog-confirm', { hasText: '원격 삭제' });
    await expect.poll(() => confirm.locator('.dialog-msg').textContent()).toBe('1개 항목을 원격에서 삭제합니다 (휴지통 없음 — 복구 불가):\nnew.txt');
    await confirm.locator('button', { hasText: '삭제' }).click();
    await toast(s.page, '1개 항목 삭제 완료').waitFor();
    expect(sftpNames(sshd(), 'ed')).toEqual(['hello.txt', 'made']);

    await row(s.page, 1, 'hello').click();
    await s.page.keyboard.press('F3');
    await s.page.locator('[data-testid="edit-view"] .cm-content:has-text("from sftp")').waitFor();
    await s.page.keyboard.press('Escape');
    await s.page.locator('[data-testid="edit-view"]').waitFor({ state: 'detached' });

    await s.page.keyboard.press('Control+q');
    await s.page.locator('[data-testid="quickview"] .qv-plain', { hasText: 'from sftp' }).waitFor();
  });

  it('drops upload local rows into the remote folder and download remote rows into the local one', async ({ skip }) => {
    const dir = serverFolder(sshd(), 'dr');
    writeFileSync(join(dir, 'remote.txt'), 'from the server');
    ownTree(sshd(), dir);
    const s = await remoteStage(skip, ['net_upload', 'net_download'], { 'drop.txt': 'dropped' }, 'dr');
    const drag = async (from: 0 | 1, name: string, to: 0 | 1) => {
      const a = (await row(s.page, from, name).boundingBox())!;
      const b = (await panel(s.page, to).locator('.rows-scroll').boundingBox())!;
      await s.page.mouse.move(a.x + 20, a.y + a.height / 2);
      await s.page.mouse.down();
      await s.page.mouse.move(b.x + b.width / 2, b.y + b.height - 10, { steps: 8 });
      await s.page.mouse.up();
      await s.page.locator('.dialog-confirm', { hasText: '드롭' }).locator('button', { hasText: '복사' }).click();
    };
    await drag(0, 'drop', 1);
    await row(s.page, 1, 'drop').waitFor();
    expect(readFileSync(join(dir, 'drop.txt'), 'utf8')).toBe('dropped');

    await drag(1, 'remote', 0);
    await row(s.page, 0, 'remote').waitFor();
    expect(readFileSync(join(s.left, 'remote.txt'), 'utf8')).toBe('from the server');
  });

  it('the network root and a second connection answer with refusals', async ({ skip }) => {
    serverFolder(sshd(), 'rf');
    const s = await remoteStage(skip, [], { 'x.txt': 'x' }, 'rf');
    await goTo(s.page, 0, '::wfx');
    await row(s.page, 0, '[loop]').click();
    await s.page.keyboard.press('F5');
    await toast(s.page, '네트워크 루트에서는 전송할 수 없습니다 — 플러그인 폴더로 들어가 주세요').waitFor();
    await s.page.keyboard.press('F8');
    await toast(s.page, '네트워크 루트에서는 삭제할 수 없습니다').waitFor();
    await s.page.keyboard.press('F7');
    await toast(s.page, '네트워크 루트에는 만들 수 없습니다').waitFor();

    await goTo(s.page, 0, '::wfx\\loop2');
    await row(s.page, 0, '[rf]').click();
    await s.page.keyboard.press('F5');
    await toast(s.page, '서로 다른 WFX 플러그인 간 전송은 지원되지 않습니다').waitFor();
  });
});
