// The command line and the clipboards against the real back end: typed
// navigation, a command whose file name tries to run a command of its own,
// cut and paste of files, and clipboard text saved as a file.
import { chmodSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { panel, row, stage, toast, useStages } from './stage';

useStages(['run_command', 'make_list_file', 'move_items', 'stash_clipboard', 'save_clip_file']);

const withCommandLine = { 'vq-settings': JSON.stringify({ commandLine: true }) };

// The terminal emulator is a stand-in that runs what it is given, then ends
// (SHELL=/bin/true ends the shell the terminal would keep open).
const bin = mkdtempSync(join(tmpdir(), 'bm-cmd-bin-'));
writeFileSync(join(bin, 'x-terminal-emulator'), '#!/bin/sh\nshift\nexec "$@"\n');
chmodSync(join(bin, 'x-terminal-emulator'), 0o755);
const terminalEnv = { PATH: `${bin}:${process.env.PATH ?? '/usr/bin:/bin'}`, SHELL: '/bin/true' };
afterAll(() => rmSync(bin, { recursive: true, force: true }));

describe('command line', () => {
  it('three cd .. steps climb from a deep folder, the last one with a parent row', async ({ skip }) => {
    const s = await stage(skip, [], { 'd1/d2/d3/deep.txt': 'x' }, {}, { storage: withCommandLine });
    const deep = join(s.left, 'd1', 'd2', 'd3');
    const input = s.page.locator('.cmdline-input');
    await input.fill(`cd ${deep}`);
    await input.press('Enter');
    await s.page.locator(`.panel[data-panel="0"][data-cwd="${deep}"]`).waitFor();
    for (const expected of [join(s.left, 'd1', 'd2'), join(s.left, 'd1'), s.left]) {
      await input.fill('cd ..');
      await input.press('Enter');
      await s.page.locator(`.panel[data-panel="0"][data-cwd="${expected}"]`).waitFor();
      await expect.poll(() => s.page.locator('.cmdline-prompt').textContent()).toBe(expected);
    }
    // The history gives the lines back, newest first.
    await input.press('ArrowUp');
    expect(await input.inputValue()).toBe('cd ..');
    await input.press('ArrowDown');
    expect(await input.inputValue()).toBe('');
  });

  it('the history keeps a line typed again at its older place and leaves out only a repeat of the newest', async ({ skip }) => {
    const s = await stage(skip, [], { 'a/x.txt': 'x' }, {}, { storage: withCommandLine });
    const input = s.page.locator('.cmdline-input');
    for (const [line, cwd] of [['cd a', join(s.left, 'a')], ['cd ..', s.left], ['cd a', join(s.left, 'a')], ['cd a', join(s.left, 'a')]]) {
      await input.fill(line);
      await input.press('Enter');
      await s.page.locator(`.panel[data-panel="0"][data-cwd="${cwd}"]`).waitFor();
    }
    const older: string[] = [];
    for (let i = 0; i < 4; i++) {
      await input.press('ArrowUp');
      older.push(await input.inputValue());
    }
    expect(older).toEqual(['cd a', 'cd ..', 'cd a', 'cd a']);
    expect(await s.page.evaluate(() => JSON.parse(localStorage.getItem('vq-cmdline-hist') ?? '[]'))).toEqual(['cd a', 'cd ..', 'cd a']);
  });

  it('a %-parameter command on a file named to run a command copies it and runs nothing else', async ({ skip }) => {
    const evil = 'a"; touch pwned; ".txt';
    const s = await stage(skip, [], { [evil]: 'payload' }, {}, { storage: withCommandLine, env: terminalEnv });
    await row(s.page, 0, evil.slice(0, -4)).click();
    const input = s.page.locator('.cmdline-input');
    await input.fill(`cp %N one.txt; cp "%N" two.txt; cp '%P%N' three.txt`);
    await input.press('Enter');
    for (const name of ['one', 'two', 'three']) {
      await expect.poll(() => existsSync(join(s.left, `${name}.txt`)), { timeout: 20_000 }).toBe(true);
      expect(readFileSync(join(s.left, `${name}.txt`), 'utf8')).toBe('payload');
    }
    expect(readdirSync(s.left).sort()).toEqual([evil, 'one.txt', 'three.txt', 'two.txt']);
    expect(existsSync(join(s.backend.home, 'pwned'))).toBe(false);
  });
});

describe('bookmark commands', () => {
  it('a bookmarked command line gets its %-parameters as the command line does, quoted', async ({ skip }) => {
    const name = "it's here.txt";
    const favorites = { groups: [{ name: 'Mark', items: [], link: { kind: 'command', path: 'touch', params: '%N.marker', label: 'Mark' } }] };
    const s = await stage(skip, ['run_command'], { [name]: 'x' }, {}, {
      storage: { 'vq-favorites': JSON.stringify(favorites) }, env: terminalEnv,
    });
    await row(s.page, 0, "it's here").click();
    await s.page.locator('.bookmark-bar .bm-chip.link', { hasText: 'Mark' }).click();
    await expect.poll(() => existsSync(join(s.left, `${name}.marker`)), { timeout: 20_000 }).toBe(true);
    expect(readdirSync(s.left).sort()).toEqual([name, `${name}.marker`]);
  });
});

describe('clipboard', () => {
  it('cut of two files and paste in the other panel moves them', async ({ skip }) => {
    const s = await stage(skip, [], { 'a.txt': 'A', 'b.txt': 'B', 'c.txt': 'C' }, {});
    await row(s.page, 0, 'a').click();
    await row(s.page, 0, 'b').click({ modifiers: ['Control'] });
    await s.page.keyboard.press('Control+x');
    await toast(s.page, '2개 잘라냄 — Ctrl+V로 붙여넣기').waitFor();
    await panel(s.page, 1).locator('.row').first().click();
    await s.page.keyboard.press('Control+v');
    await toast(s.page, '2개 이동 완료').waitFor();
    expect(readdirSync(s.left)).toEqual(['c.txt']);
    expect(readdirSync(s.right).sort()).toEqual(['a.txt', 'b.txt']);
    await row(s.page, 1, 'b').waitFor();
  });

  it('a pasted text suggests a clean name and is saved as that file', async ({ skip }) => {
    const s = await stage(skip, [], { 'z.txt': '' }, {});
    await s.page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await s.page.evaluate(() => navigator.clipboard.writeText('a/b: c?\nsecond line'));
    await panel(s.page, 0).locator('.row[data-index="0"]').click();
    await s.page.keyboard.press('Control+v');
    const field = s.page.locator('.dialog-field');
    await expect.poll(() => field.inputValue()).toBe('a b c.txt');
    await s.page.keyboard.press('Enter');
    await toast(s.page, "'a b c.txt' 저장됨").waitFor();
    expect(readFileSync(join(s.left, 'a b c.txt'), 'utf8')).toBe('a/b: c?\nsecond line');
  });
});
