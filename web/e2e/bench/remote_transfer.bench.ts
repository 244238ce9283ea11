// Uploads and downloads through the page's own flow (F5 in the window,
// Enter, until the done toast) against OpenSSH's `sftp -b` on the same
// loopback sshd: one file of 1 GiB (BM_BENCH_BIG_MIB) and 2,000 files of
// 4 KiB (BM_BENCH_SMALL_FILES). Figures are printed, not asserted.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { closeSync, mkdirSync, openSync, rmSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { connection, goTo, serverFolder } from '../remote_support';
import { type Sshd, startSshd } from '../sshd';
import { type Stage, row, stage, toast } from '../stage';

const BIG_MIB = Number(process.env.BM_BENCH_BIG_MIB ?? 1024);
const SMALL_FILES = Number(process.env.BM_BENCH_SMALL_FILES ?? 2000);

let server: Awaited<ReturnType<typeof startSshd>> | null = null;
beforeAll(async () => {
  server = await startSshd([]);
});
afterAll(() => {
  server?.child.stdin?.end();
});

function writeBig(path: string) {
  const block = randomBytes(1024 * 1024);
  const fd = openSync(path, 'w');
  try {
    for (let i = 0; i < BIG_MIB; i++) writeSync(fd, block);
  } finally {
    closeSync(fd);
  }
}

function writeSmall(dir: string) {
  mkdirSync(dir);
  for (let i = 0; i < SMALL_FILES; i++) {
    const fd = openSync(join(dir, `f${String(i).padStart(5, '0')}.bin`), 'w');
    writeSync(fd, randomBytes(4096));
    closeSync(fd);
  }
}

/** Seconds `sftp -b` takes for one batch line. */
function sftpSeconds(sshd: Sshd, line: string, cwd: string): number {
  const started = performance.now();
  execFileSync('sftp', [
    '-q', '-b', '-', '-i', sshd.key, '-P', String(sshd.port),
    '-o', 'StrictHostKeyChecking=no', '-o', 'UserKnownHostsFile=/dev/null', '-o', 'BatchMode=yes', `${sshd.user}@127.0.0.1`,
  ], { input: `${line}\n`, cwd, stdio: ['pipe', 'ignore', 'inherit'] });
  return (performance.now() - started) / 1000;
}

/** Seconds from Enter in the transfer dialog to the done toast. */
async function pageSeconds(s: Stage, side: 0 | 1, shown: string, dest?: string): Promise<number> {
  await row(s.page, side, shown).click();
  await s.page.keyboard.press('F5');
  const field = s.page.locator('.dialog-field');
  await field.waitFor();
  if (dest) await field.fill(dest);
  const started = performance.now();
  await s.page.keyboard.press('Enter');
  await toast(s.page, '복사 완료').last().waitFor({ timeout: 600_000 });
  const seconds = (performance.now() - started) / 1000;
  await toast(s.page, '복사 완료').last().waitFor({ state: 'detached', timeout: 30_000 });
  return seconds;
}

const round = (x: number) => Math.round(x * 100) / 100;

it('uploads and downloads through the page against sftp -b', async ({ skip }) => {
  const sshd = server!.sshd;
  const s = await stage(skip, ['net_upload', 'net_download'], {}, {}, {
    before: (left) => {
      writeBig(join(left, 'big.bin'));
      writeSmall(join(left, 'small'));
    },
    storage: { 'vq-net-conns': JSON.stringify([connection('loop', sshd)]) },
  });
  try {
    const figures: Record<string, { page: number; sftp: number; ratio: number }> = {};
    const measure = async (name: string, shown: string, item: string, recursive: boolean) => {
      const up = serverFolder(sshd, `bench-${name}`);
      await goTo(s.page, 1, `::wfx\\loop\\bench-${name}`);
      const pageUp = await pageSeconds(s, 0, shown);
      const pageDown = await pageSeconds(s, 1, shown, join(s.left, '..', `down-${name}`));
      rmSync(join(up, item), { recursive: true, force: true });
      const sftpUp = sftpSeconds(sshd, `put ${recursive ? '-r ' : ''}${item} bench-${name}/`, s.left);
      const sftpDown = sftpSeconds(sshd, `get ${recursive ? '-r ' : ''}bench-${name}/${item} sftp-${item}`, join(s.left, '..'));
      figures[`${name} upload`] = { page: round(pageUp), sftp: round(sftpUp), ratio: round(pageUp / sftpUp) };
      figures[`${name} download`] = { page: round(pageDown), sftp: round(sftpDown), ratio: round(pageDown / sftpDown) };
      console.log(name, JSON.stringify(figures));
      rmSync(up, { recursive: true, force: true });
    };
    await measure('big', 'big', 'big.bin', false);
    await measure('small', '[small]', 'small', true);
    console.log(`remote transfers (${BIG_MIB} MiB file, ${SMALL_FILES} × 4 KiB), seconds:`, JSON.stringify(figures));
  } finally {
    await s.close();
  }
}, 1_800_000);
