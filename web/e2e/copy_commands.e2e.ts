// What one copy asks of the back end, counted at the page's door to the
// loopback host: F5 of one file into a git working copy shown in the other
// panel lists that panel once and asks its status once, and leaves the source
// panel alone; the watcher's news of the copy lists nothing again, while a
// later change by another program is still shown. Whether the watcher's news
// of the copy reaches the page before or after the listing that shows it, the
// listing's number tells the page it has it already.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { panel, row, stage, useStages } from './stage';

useStages(['copy_items', 'git_status']);

/** git with no user or system configuration of this machine. */
function git(cwd: string, ...args: string[]) {
  execFileSync('git', args, {
    cwd,
    env: { ...process.env, HOME: cwd, GIT_CONFIG_NOSYSTEM: '1', GIT_CONFIG_GLOBAL: '/dev/null' },
  });
}

/** `folder` becomes a working copy with one committed file. */
function workingCopy(folder: string) {
  git(folder, 'init', '-q', '-b', 'main');
  writeFileSync(join(folder, 'README'), 'readme\n');
  git(folder, 'add', 'README');
  git(folder, '-c', 'user.name=Setup', '-c', 'user.email=setup@example.com', 'commit', '-q', '-m', 'start');
}

interface Sent {
  cmd: string;
  /** The folder the command names, if any. */
  path: string;
}

/** Every command the page sends from now on, in order. */
function commandsSent(page: Page): Sent[] {
  const sent: Sent[] = [];
  page.on('request', (r) => {
    const m = /\/__bm\/invoke\/([^/?]+)/.exec(r.url());
    if (!m || r.method() !== 'POST') return;
    const args = JSON.parse(r.postData() ?? '{}') as { path?: unknown };
    sent.push({ cmd: decodeURIComponent(m[1]), path: typeof args.path === 'string' ? args.path : '' });
  });
  return sent;
}

/** Listings and status questions, as "command folder". */
const readsOf = (sent: Sent[]) =>
  sent.filter((c) => c.cmd.startsWith('list_dir') || c.cmd === 'git_status').map((c) => `${c.cmd.startsWith('list_dir') ? 'list' : c.cmd} ${c.path}`);

describe('the commands of one copy', () => {
  it('F5 of one file into a working copy lists the changed panel once with its status, and nothing twice', async ({ skip }) => {
    const s = await stage(skip, ['copy_items', 'git_status'], { 'a.txt': 'copied' }, {}, {
      before: (_l, r) => workingCopy(r),
      env: { GIT_CONFIG_NOSYSTEM: '1' },
    });
    const { page } = s;
    await row(page, 1, 'README').waitFor();
    await panel(page, 1).locator('.vcs-chip').waitFor();
    await row(page, 0, 'a').click();

    const sent = commandsSent(page);
    await page.keyboard.press('F5');
    await expect.poll(() => page.locator('.dialog-field').inputValue()).toBe(s.right);
    await page.keyboard.press('Enter');
    await row(page, 1, 'a').locator('.badge.git').waitFor();

    // Another program's change, made after the copy, is still listed.
    writeFileSync(join(s.right, 'later.txt'), 'later');
    await row(page, 1, 'later').waitFor();

    expect(sent.filter((c) => c.cmd === 'copy_items')).toHaveLength(1);
    await expect.poll(() => readsOf(sent)).toEqual([`list ${s.right}`, `git_status ${s.right}`, `list ${s.right}`, `git_status ${s.right}`]);
  });
});
