// The page's self-update against a manifest server on 127.0.0.1: a copy of
// the executable in a folder of its own is offered a newer version, the
// dialog shows the changelog and the download's progress, and "Restart now"
// installs the package and starts it. A package whose signature fails leaves
// the copy as it was and says why.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Backend, builtExecutable, type OpenedPage, openPage, startBackend } from './harness';

const PIECE = 512 * 1024;
// A script that notes its start; the padding makes the download long enough to watch.
const program = Buffer.concat([
  Buffer.from('#!/bin/sh\necho "started $*" > "$BM_TEST_UPDATE_MARKER"\nexit 0\n'),
  Buffer.alloc(6 * PIECE - 64, '#'),
]);

let root: string;
let exe: string;
let server: Server;
let manifest: object;

function sign(bytes: Buffer, key: string): string {
  const file = join(root, 'package.bin');
  writeFileSync(file, bytes);
  execFileSync('minisign', ['-S', '-s', join(root, `${key}.key`), '-m', file, '-x', `${file}.minisig`, '-t', 'test package']);
  return readFileSync(`${file}.minisig`).toString('base64');
}

function offer(signature: string): object {
  return {
    version: '9.0.0',
    notes: 'https://example.invalid/notes',
    changelog: {
      ko: { title: '이끼', summary: '한국어 요약', body: '- 한국어' },
      en: { title: 'Moss', summary: 'Faster folders', body: '- lists load **sooner**' },
    },
    platforms: { 'linux-x86_64': { url: `${base()}/pkg`, signature } },
  };
}

const base = () => `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

/** Serves the manifest and the package, the package in pieces with pauses. */
function standIn(): Promise<Server> {
  const s = createServer((req, res) => {
    if (req.url === '/latest.json') {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(manifest));
      return;
    }
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': program.length });
    let at = 0;
    const next = () => {
      res.write(program.subarray(at, at + PIECE));
      at += PIECE;
      if (at >= program.length) res.end();
      else setTimeout(next, 150);
    };
    next();
  });
  return new Promise((done) => s.listen(0, '127.0.0.1', () => done(s)));
}

describe('self-update', () => {
  let backend: Backend | undefined;
  let opened: OpenedPage | undefined;

  beforeAll(async () => {
    root = mkdtempSync(join(tmpdir(), 'bm-update-'));
    for (const key of ['ours', 'theirs']) {
      execFileSync('minisign', ['-G', '-f', '-W', '-p', join(root, `${key}.pub`), '-s', join(root, `${key}.key`)]);
    }
    exe = join(root, 'install', 'brindlemoss');
    execFileSync('mkdir', ['-p', join(root, 'install')]);
    copyFileSync(builtExecutable, exe);
    execFileSync('chmod', ['755', exe]);
    server = await standIn();
  });

  afterAll(async () => {
    await opened?.close();
    await backend?.stop();
    await new Promise((done) => server.close(done));
    rmSync(root, { recursive: true, force: true });
  });

  async function openWindow() {
    await opened?.close();
    await backend?.stop();
    backend = await startBackend({
      executable: exe,
      env: {
        BM_UPDATE_ENDPOINT: `${base()}/latest.json`,
        BM_UPDATE_PUBKEY: readFileSync(join(root, 'ours.pub')).toString('base64'),
        BM_TEST_UPDATE_MARKER: join(root, 'started.txt'),
      },
    });
    opened = await openPage(backend, { locale: 'en-US' });
    await opened.page.locator('.app[data-started="1"]').waitFor();
    return opened.page;
  }

  async function checkFromPalette(page: OpenedPage['page']) {
    await page.keyboard.press('Control+p');
    await page.locator('.palette-input').fill('check for updates');
    await expect.poll(() => page.locator('.pal-item .pal-title').first().textContent()).toBe('Check for updates');
    await page.keyboard.press('Enter');
  }

  it('a signature that does not verify leaves the program as it was and says why', async () => {
    const before = readFileSync(exe);
    manifest = offer(sign(program, 'theirs'));
    const page = await openWindow();
    await checkFromPalette(page);
    const dialog = page.locator('.dialog.update-dlg');
    await dialog.getByRole('button', { name: 'Download' }).click();
    await expect.poll(() => dialog.locator('.update-msg').textContent(), { timeout: 20_000 }).toContain('signed with another key');
    await dialog.getByRole('button', { name: 'Retry' }).waitFor();
    expect(readFileSync(exe).equals(before)).toBe(true);
  });

  it('a newer version is shown with its changelog, downloaded with progress, installed and started', async () => {
    manifest = offer(sign(program, 'ours'));
    const page = await openWindow();
    await checkFromPalette(page);
    const dialog = page.locator('.dialog.update-dlg');
    await expect.poll(() => dialog.locator('.update-msg').textContent()).toBe('brindlemoss v9.0.0 is available. (current: v0.186.0)');
    expect(await dialog.locator('.update-log-title').textContent()).toBe('v9.0.0 · Moss');
    expect(await dialog.locator('.update-log-summary').textContent()).toBe('Faster folders');
    // The changelog's body is Markdown: a list item with bold text, not the raw marks.
    await dialog.locator('[data-testid="update-log-body"] li strong').waitFor();
    expect((await dialog.locator('[data-testid="update-log-body"]').textContent())?.trim()).toBe('lists load sooner');
    await dialog.getByRole('button', { name: 'View on web' }).waitFor();

    await dialog.getByRole('button', { name: 'Download' }).click();
    await expect.poll(() => dialog.locator('.update-sizes').textContent()).toMatch(/^\d+\.\d \/ 3\.0 MB$/);
    await dialog.getByRole('button', { name: 'Continue in background' }).waitFor();
    await page.locator('.toast', { hasText: 'Update ready — restart to install' }).waitFor({ timeout: 20_000 });
    expect(await dialog.locator('.update-msg').textContent()).toBe('v9.0.0 downloaded — restart to install.');
    expect(existsSync(join(root, 'started.txt'))).toBe(false);

    await dialog.getByRole('button', { name: 'Restart now' }).click();
    await expect.poll(() => existsSync(join(root, 'started.txt')), { timeout: 20_000 }).toBe(true);
    expect(readFileSync(join(root, 'started.txt'), 'utf8')).toBe('started --loopback-host\n');
    expect(readFileSync(exe).equals(program)).toBe(true);
  });
});
