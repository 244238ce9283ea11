// Connections and column presets against the real back end: an SFTP
// connection to the suite's own sshd on 127.0.0.1 added in the manager,
// tested and opened in a panel; and the column-preset manager refusing a
// column that is already there.
import type { ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type Sshd, startSshd } from './sshd';
import { row, stage, toast, useStages } from './stage';

useStages(['net_register', 'net_test', 'net_list']);

describe('built-in connections', () => {
  let server: { child: ChildProcess; sshd: Sshd } | null = null;
  beforeAll(async () => {
    server = await startSshd(['remote-hello.txt']);
  });
  afterAll(() => {
    server?.child.stdin?.end();
  });

  it('an SFTP connection to 127.0.0.1 is added, tested and opened in the panel', async ({ skip }) => {
    const { sshd } = server!;
    const s = await stage(skip, ['net_test'], { 'x.txt': 'x' }, {});
    await s.page.keyboard.press('Control+p');
    await s.page.locator('.palette-input').fill('내장 접속 관리');
    await s.page.keyboard.press('Enter');
    const manager = s.page.locator('.net-manager');
    await manager.getByText('저장된 접속이 없습니다').waitFor();
    await manager.locator('[data-act="new"]').click();
    await manager.locator('input[name="name"]').fill('loop');
    await manager.locator('input[name="host"]').fill('127.0.0.1');
    await manager.locator('input[name="port"]').fill(String(sshd.port));
    await manager.locator('input[name="username"]').fill(sshd.user);
    await manager.locator('select[name="authType"]').selectOption('key');
    await manager.locator('input[name="keyPath"]').fill(sshd.key);
    await manager.locator('[data-act="test"]').click();
    await toast(s.page, '연결 성공').waitFor();
    await manager.locator('[data-act="save"]').click();
    await toast(s.page, '저장했습니다: loop').waitFor();
    await manager.locator('li[data-conn="loop"] [data-act="open"]').click();
    await row(s.page, 0, 'remote-hello').waitFor();
    expect(await s.page.locator('.panel[data-panel="0"] .virtual-path').textContent()).toBe('🌐 loop');
  });
});

describe('column presets', () => {
  it('adding a content field that is already a column answers that it is there', async ({ skip }) => {
    // A content plug-in registered with its fields: the manager lists them from the record.
    const data = mkdtempSync(join(tmpdir(), 'bm-cols-data-'));
    const plugin = {
      id: 'w1', name: 'Tags', path: '/nonexistent/tags.wdx64', kind: 'wdx', extensions: [], enabled: true, detect: null,
      fields: [{ index: 0, name: 'Title', ftype: 8, units: '' }],
    };
    mkdirSync(join(data, 'com.brindlemoss.app'), { recursive: true });
    writeFileSync(join(data, 'com.brindlemoss.app', 'plugins.json'), JSON.stringify({ plugins: [plugin] }));
    try {
      const s = await stage(skip, ['plugins_get'], { 'x.txt': 'x' }, {}, { env: { XDG_DATA_HOME: data } });
      await s.page.keyboard.press('Control+p');
      await s.page.locator('.palette-input').fill('컬럼 구성');
      await s.page.keyboard.press('Enter');
      const manager = s.page.locator('.col-manager');
      const add = manager.locator('[data-field="w1:0"] button');
      await add.click();
      await manager.locator('.columns-pane input[value="Title"]').waitFor();
      await add.click();
      await toast(s.page, '이미 추가된 컬럼입니다').waitFor();
      expect(await manager.locator('.columns-pane li').count()).toBe(5);
    } finally {
      rmSync(data, { recursive: true, force: true });
    }
  });
});
