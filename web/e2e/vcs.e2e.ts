// The version-control panel against the real back end and real git: a
// working copy with a bare remote, a new file saved with the suggested
// message after the identity form, then uploaded.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { row, windowOn } from './stage';

let cleanup: (() => Promise<void>) | null = null;
afterEach(async () => {
  await cleanup?.();
  cleanup = null;
});

/** git with no user or system configuration of this machine. */
function git(cwd: string, ...args: string[]): string {
  return execFileSync('git', args, {
    cwd,
    encoding: 'utf8',
    env: { ...process.env, HOME: cwd, GIT_CONFIG_NOSYSTEM: '1', GIT_CONFIG_GLOBAL: '/dev/null' },
  }).trim();
}

/** A working copy `work` with one pushed commit and a bare remote; git may not guess an identity in it. */
function repository(root: string): { work: string; remote: string } {
  const remote = join(root, 'remote.git');
  const work = join(root, 'work');
  git(root, 'init', '-q', '--bare', '-b', 'main', remote);
  git(root, 'init', '-q', '-b', 'main', work);
  writeFileSync(join(work, 'README'), 'readme\n');
  git(work, 'add', 'README');
  git(work, '-c', 'user.name=Setup', '-c', 'user.email=setup@example.com', 'commit', '-q', '-m', 'start');
  git(work, 'remote', 'add', 'origin', remote);
  git(work, 'push', '-q', '-u', 'origin', 'main');
  git(work, 'config', 'user.useConfigOnly', 'true');
  return { work, remote };
}

describe('version-control panel', () => {
  it('saves with the suggested message after the identity form, then uploads', async () => {
    const root = mkdtempSync(join(tmpdir(), 'bm-vcs-'));
    const { work, remote } = repository(root);
    writeFileSync(join(work, 'a.txt'), 'new file\n');
    const win = await windowOn(root, [`/l=${work}`, `/r=${root}`, '/p=L'], { GIT_CONFIG_NOSYSTEM: '1' });
    cleanup = win.close;
    const { page } = win;
    await page.locator('.panel[data-panel="0"] .vcs-chip').click();
    const panel = page.locator('.vcs-dialog .vcs-panel');
    await panel.locator('.vcs-file[data-path="a.txt"]').waitFor();
    await expect.poll(() => panel.locator('.vcs-message').getAttribute('placeholder')).toBe('What did you change? (empty: add a.txt)');

    // git knows no name here: the save fails and asks for one.
    await panel.locator('[data-op="commit"]').click();
    await panel.locator('.vcs-identity').waitFor();
    // The back end's texts in the page's language.
    expect(await panel.locator('.vcs-result.fail').textContent()).toContain('No name and e-mail are set for commits.');
    await panel.locator('input[name="vcs-name"]').fill('Tess Ter');
    await panel.locator('input[name="vcs-email"]').fill('tess@example.com');
    await panel.locator('[data-op="identity"]').click();
    await panel.locator('.vcs-result.ok', { hasText: 'Saved a commit (files: 1).' }).waitFor();
    expect(git(work, 'log', '-1', '--format=%s|%an|%ae')).toBe('add a.txt|Tess Ter|tess@example.com');
    expect(git(work, 'config', '--local', 'user.name')).toBe('Tess Ter');
    await panel.locator('.vg-row', { hasText: 'add a.txt' }).locator('.vg-badge.unpushed').waitFor();

    const upload = panel.locator('[data-op="push"]');
    await expect.poll(() => upload.isEnabled()).toBe(true);
    await upload.click();
    await panel.locator('.vcs-result.ok', { hasText: 'Uploaded to the server.' }).waitFor();
    expect(git(remote, 'rev-parse', 'main')).toBe(git(work, 'rev-parse', 'HEAD'));
    await panel.locator('.vcs-headline', { hasText: 'Everything is up to date.' }).waitFor();
  });

  it('the quick preview of a ".git" folder is the panel of its working copy; a stray ".git" shows folder statistics', async () => {
    const root = mkdtempSync(join(tmpdir(), 'bm-vcs-'));
    repository(root);
    mkdirSync(join(root, 'stray', '.GIT'), { recursive: true });
    const win = await windowOn(root, [`/l=${join(root, 'stray')}`, `/r=${root}`, '/p=L'], { GIT_CONFIG_NOSYSTEM: '1' });
    cleanup = win.close;
    const { page } = win;
    await page.keyboard.press('Control+h');
    await row(page, 0, '[.GIT]').click();
    await page.keyboard.press('Control+q');
    const preview = page.locator('[data-testid="quickview"]');
    await expect.poll(() => preview.getAttribute('data-kind')).toBe('dir');
    await page.keyboard.press('Backspace');
    await row(page, 0, '[work]').dblclick();
    await row(page, 0, '[.git]').click();
    await preview.locator('.vcs-panel[data-vcs="git"]').waitFor();
    await preview.locator('.vg-row', { hasText: 'start' }).waitFor();
  });
});
