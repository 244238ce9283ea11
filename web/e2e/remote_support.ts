// What the browser tests of network folders share: connections to the
// loopback sshd, going to a path in a panel, fingerprints of folder trees,
// and looking at the server through the sftp client itself.
import { execFileSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { chownSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { expect } from 'vitest';
import type { Sshd } from './sshd';
import { type Stage, panel, row, toast } from './stage';

/** A stored connection to the sshd by key. */
export function connection(name: string, sshd: Sshd) {
  return {
    id: `c-${name}`, name, protocol: 'sftp', host: '127.0.0.1', port: sshd.port, username: sshd.user,
    authType: 'key', keyPath: sshd.key, remoteRoot: '',
  };
}

/** The panel on `side` shows `path` (typed into "Go to path"). */
export async function goTo(page: Page, side: 0 | 1, path: string) {
  await panel(page, side).locator('.rows-scroll').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+p');
  await page.locator('.palette-input').fill('경로로 이동');
  await page.keyboard.press('Enter');
  await page.locator('.dialog-field').fill(path);
  await page.keyboard.press('Enter');
  await expect.poll(() => panel(page, side).getAttribute('data-cwd')).toBe(path);
}

/** Every file and folder below `root` by its relative path: a SHA-256 for files, "dir" for folders. */
export function treeHashes(root: string, rel = ''): Record<string, string> {
  const out: Record<string, string> = {};
  for (const name of readdirSync(join(root, rel)).sort()) {
    const path = join(rel, name);
    if (statSync(join(root, path)).isDirectory()) {
      out[path] = 'dir';
      Object.assign(out, treeHashes(root, path));
    } else {
      out[path] = createHash('sha256').update(readFileSync(join(root, path))).digest('hex');
    }
  }
  return out;
}

/** A folder on the server owned by the test account, so its sessions may change it. */
export function serverFolder(sshd: Sshd, name: string): string {
  const dir = join(sshd.home, name);
  mkdirSync(dir, { recursive: true });
  ownTree(sshd, dir);
  return dir;
}

/** Hands a file or folder tree on the server to the test account. */
export function ownTree(sshd: Sshd, path: string) {
  const { uid, gid } = statSync(sshd.home);
  chownSync(path, uid, gid);
  if (statSync(path).isDirectory()) for (const name of readdirSync(path)) ownTree(sshd, join(path, name));
}

/** The names in a server folder as the sftp client lists them. */
export function sftpNames(sshd: Sshd, dir: string): string[] {
  const out = execFileSync('sftp', [
    '-q', '-b', '-', '-i', sshd.key, '-P', String(sshd.port),
    '-o', 'StrictHostKeyChecking=no', '-o', 'UserKnownHostsFile=/dev/null', '-o', 'BatchMode=yes', `${sshd.user}@127.0.0.1`,
  ], { input: `ls -1 ${dir}\n`, stdio: ['pipe', 'pipe', 'ignore'] }).toString();
  return out.split('\n').map((l) => l.trim()).filter((l) => l !== '' && !l.startsWith('sftp>')).map((l) => l.split('/').pop()!).sort();
}

/** The tree's fingerprints, or the error text while it is not there yet (for polling). */
const hashesOrWhy = (root: string) => {
  try {
    return treeHashes(root);
  } catch (e) {
    return String(e);
  }
};

/**
 * The left folder "tree" is copied with F5 into the remote folder the right
 * panel shows (on disk at `remoteDisk`), then copied back down into `back`:
 * both copies must equal the original byte for byte.
 */
export async function roundTrip(s: Stage, remoteDisk: string, back: string) {
  const original = treeHashes(join(s.left, 'tree'));
  await row(s.page, 0, '[tree]').click();
  await s.page.keyboard.press('F5');
  await s.page.locator('.dialog-field').waitFor();
  await s.page.keyboard.press('Enter');
  await expect.poll(() => hashesOrWhy(join(remoteDisk, 'tree')), { timeout: 30_000 }).toEqual(original);
  await toast(s.page, '복사 완료').first().waitFor();
  await row(s.page, 1, '[tree]').click();
  await s.page.keyboard.press('F5');
  await s.page.locator('.dialog', { hasText: '다운로드' }).waitFor();
  await s.page.locator('.dialog-field').fill(back);
  await s.page.keyboard.press('Enter');
  await expect.poll(() => hashesOrWhy(join(back, 'tree')), { timeout: 30_000 }).toEqual(original);
}

/** A folder tree of mixed files for the round trips, with a binary file written into it. */
export const MIXED_TREE = { 'tree/a.txt': 'alpha\n', 'tree/한글 이름.txt': '가나다', 'tree/sub/deeper/c.md': '# c\n', 'tree/empty': null };
export const addBinary = (left: string) => writeFileSync(join(left, 'tree', 'sub', 'b.bin'), randomBytes(300_000));
