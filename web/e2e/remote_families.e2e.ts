// The same upload and download round trip through the other two kinds of
// remote: an rclone remote (an alias of a local folder, served by the real
// rclone) and the test file-system plug-in over a local folder.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MIXED_TREE, addBinary, goTo, roundTrip } from './remote_support';
import { panel, stage, useStages } from './stage';

useStages(['rclone_upload', 'rclone_download', 'wfx_upload', 'wfx_download']);

const buildDir = process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build');

let scratch = '';
beforeEach(() => {
  scratch = mkdtempSync(join(tmpdir(), 'bm-remote-kinds-'));
});
afterEach(() => rmSync(scratch, { recursive: true, force: true }));

describe('other kinds of remote', () => {
  it('an rclone remote takes a tree up and gives it back byte-identical', async ({ skip }) => {
    const store = join(scratch, 'store');
    mkdirSync(store);
    const config = join(scratch, 'rclone.conf');
    writeFileSync(config, `[rl]\ntype = alias\nremote = ${store}\n`);
    const s = await stage(skip, ['rclone_upload', 'rclone_download'], MIXED_TREE, {}, {
      before: addBinary,
      env: { RCLONE_CONFIG: config },
      storage: { 'vq-settings': JSON.stringify({ rcloneEnabled: true }) },
    });
    await goTo(s.page, 1, '::wfx');
    await panel(s.page, 1).locator('.row', { hasText: 'rl' }).waitFor();
    await goTo(s.page, 1, '::wfx\\rl');
    await expect.poll(() => panel(s.page, 1).locator('.virtual-path').textContent()).toBe('🌐 rl');
    await roundTrip(s, store, join(scratch, 'back'));
  });

  it('a file-system plug-in takes a tree up and gives it back byte-identical', async ({ skip }) => {
    const root = join(scratch, 'plugin-root');
    mkdirSync(root);
    const script = join(scratch, 'plugin.script');
    writeFileSync(script, `root ${root}\n`);
    const data = join(scratch, 'data');
    mkdirSync(join(data, 'com.brindlemoss.app'), { recursive: true });
    const plugin = {
      id: 'fs1', name: 'TestFs', path: join(buildDir, 'tests', 'plugins', 'test-plugins', 'testfs.wfx64'), kind: 'wfx', extensions: [], enabled: true, detect: null,
    };
    writeFileSync(join(data, 'com.brindlemoss.app', 'plugins.json'), JSON.stringify({ plugins: [plugin] }));
    const s = await stage(skip, ['wfx_upload', 'wfx_download'], MIXED_TREE, {}, {
      before: addBinary,
      env: { XDG_DATA_HOME: data, BM_TEST_PLUGIN_SCRIPT: script },
    });
    await goTo(s.page, 1, '::wfx\\TestFs');
    await expect.poll(() => panel(s.page, 1).locator('.virtual-path').textContent()).toBe('🌐 TestFs');
    await roundTrip(s, root, join(scratch, 'back'));
  });
});
