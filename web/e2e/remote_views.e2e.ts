// Remote files in the viewer and next to archives, against the real back end
// and the suite's sshd on 127.0.0.1: the viewer steps to the neighbouring
// remote files (each fetched in turn), F3 hands the fetched copy (or an
// archive entry's extracted copy) to a lister plug-in first, and remote rows
// dropped onto an archive are refused plainly.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it, onTestFinished } from 'vitest';
import { connection, goTo, ownTree, serverFolder } from './remote_support';
import { useSshd } from './sshd';
import { type Stage, type Tree, invoke, panel, row, stage, toast, useStages } from './stage';
import { makeZip } from './zips';

useStages(['net_register', 'net_list', 'net_fetch', 'zip_list', 'zip_extract']);

const sshd = useSshd();
const connections = () => ({ 'vq-net-conns': JSON.stringify([connection('loop', sshd())]) });

/** A server folder holding `files` (names ending in "/" are folders), shown in the right panel; the left panel holds `left`. */
async function remoteStage(skip: () => void, folder: string, files: Record<string, string>, left: Tree,
  opts: { env?: Record<string, string>; before?: (left: string) => void } = {}): Promise<Stage> {
  const dir = serverFolder(sshd(), folder);
  for (const [name, text] of Object.entries(files)) {
    if (name.endsWith('/')) mkdirSync(join(dir, name), { recursive: true });
    else writeFileSync(join(dir, name), text);
  }
  ownTree(sshd(), dir);
  const s = await stage(skip, ['net_fetch'], left, {}, { storage: connections(), env: opts.env, before: (l) => opts.before?.(l) });
  await goTo(s.page, 1, `::wfx\\loop\\${folder}`);
  await expect.poll(() => panel(s.page, 1).locator('.virtual-path').textContent()).toBe(`🌐 loop › ${folder}`);
  return s;
}

const viewerText = (page: Page, text: string) => page.locator(`[data-testid="viewer"] .cm-content:has-text("${text}")`);

describe('remote files in the viewer', () => {
  it('previous and next fetch the neighbouring remote files, folders skipped', async ({ skip }) => {
    const s = await remoteStage(skip, 'nv', { 'sub/': '', 'a.txt': 'first remote', 'b.txt': 'second remote', 'c.txt': 'third remote' }, { 'here.txt': 'h' });
    await row(s.page, 1, 'a').click();
    await s.page.keyboard.press('F3');
    await viewerText(s.page, 'first remote').waitFor();
    const viewer = s.page.locator('[data-testid="viewer"]');
    expect(await viewer.locator('[data-testid="viewer-pos"]').textContent()).toBe('1 / 3');
    expect(await viewer.locator('[data-testid="viewer-prev"]').isDisabled()).toBe(true);
    await viewer.locator('[data-testid="viewer-next"]').click();
    await viewerText(s.page, 'second remote').waitFor();
    expect(await s.page.locator('[data-testid="viewer-name"]').textContent()).toBe('b.txt');
    await s.page.locator('[data-testid="viewer-next"]').click();
    await viewerText(s.page, 'third remote').waitFor();
    expect(await s.page.locator('[data-testid="viewer-next"]').isDisabled()).toBe(true);
    await s.page.locator('[data-testid="viewer-prev"]').click();
    await viewerText(s.page, 'second remote').waitFor();
    expect(await s.page.locator('[data-testid="viewer-pos"]').textContent()).toBe('2 / 3');
  });

  it('F3 hands a fetched remote file and an extracted archive entry to the lister plug-ins first, then shows it itself', async ({ skip }) => {
    const data = mkdtempSync(join(tmpdir(), 'bm-lister-'));
    onTestFinished(() => rmSync(data, { recursive: true, force: true }));
    const lister = { id: 'l1', name: 'TestLister', path: '/nowhere/lister.wlx64', kind: 'wlx', extensions: [], enabled: true, detect: null };
    mkdirSync(join(data, 'com.brindlemoss.app'), { recursive: true });
    writeFileSync(join(data, 'com.brindlemoss.app', 'plugins.json'), JSON.stringify({ plugins: [lister] }));
    const s = await remoteStage(skip, 'wl', { 'doc.txt': 'listed remotely' }, { 'here.txt': 'h' }, {
      env: { XDG_DATA_HOME: data },
      before: (left) => makeZip(join(left, 'box.zip'), [['in.txt', 'inside the archive']]),
    });
    const asked: string[] = [];
    s.page.on('request', (r) => {
      if (r.url().includes('/__bm/invoke/wlx_view')) asked.push(JSON.parse(r.postData() ?? '{}').filePath);
    });
    await row(s.page, 1, 'doc').click();
    await s.page.keyboard.press('F3');
    await viewerText(s.page, 'listed remotely').waitFor();
    expect(asked).toHaveLength(1);
    expect(asked[0].startsWith('/')).toBe(true);
    expect(readFileSync(asked[0], 'utf8')).toBe('listed remotely');

    // The built-in viewer (Shift+F3) leaves the lister out.
    await s.page.keyboard.press('Escape');
    await s.page.locator('[data-testid="viewer"]').waitFor({ state: 'detached' });
    await s.page.keyboard.press('Shift+F3');
    await viewerText(s.page, 'listed remotely').waitFor();
    expect(asked).toHaveLength(1);
    await s.page.keyboard.press('Escape');

    await row(s.page, 0, 'box').dblclick();
    await s.page.locator('.panel[data-panel="0"] .archive-chip').waitFor();
    await row(s.page, 0, 'in').click();
    await s.page.keyboard.press('F3');
    await viewerText(s.page, 'inside the archive').waitFor();
    expect(asked).toHaveLength(2);
    expect(readFileSync(asked[1], 'utf8')).toBe('inside the archive');
  });
});

describe('remote rows and archives', () => {
  it('remote rows dropped onto a panel showing an archive are refused, the archive unchanged', async ({ skip }) => {
    const s = await remoteStage(skip, 'da', { 'far.txt': 'far away' }, {}, {
      before: (left) => makeZip(join(left, 'box.zip'), [['in.txt', 'inside']]),
    });
    await row(s.page, 0, 'box').dblclick();
    await s.page.locator('.panel[data-panel="0"] .archive-chip').waitFor();
    const a = (await row(s.page, 1, 'far').boundingBox())!;
    const b = (await panel(s.page, 0).locator('.rows-scroll').boundingBox())!;
    await s.page.mouse.move(a.x + 20, a.y + a.height / 2);
    await s.page.mouse.down();
    await s.page.mouse.move(b.x + b.width / 2, b.y + b.height - 10, { steps: 8 });
    await s.page.mouse.up();
    await toast(s.page, '원격 항목은 먼저 로컬로 복사(F5)한 뒤 압축해 주세요').waitFor();
    expect(await s.page.locator('.dialog').count()).toBe(0);
    const listed = await invoke(s.backend, 'zip_list', { archivePath: join(s.left, 'box.zip') });
    expect((listed.ok as { path: string }[]).map((e) => e.path)).toEqual(['in.txt']);
    expect(existsSync(join(s.left, 'far.txt'))).toBe(false);
  });
});
