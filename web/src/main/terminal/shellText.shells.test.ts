// @vitest-environment node
// The change-of-folder line read by the real shells: each ends in the hostile
// folder and runs nothing else. A shell that is not installed is skipped.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { cdLine } from './shellText';

const SHELLS = ['sh', 'bash', 'dash', 'zsh', 'ksh', 'fish'];
const FOLDERS = [
  "\\'; touch PWNED #",
  "it's \"x\"",
  '$(touch PWNED)',
  '`touch PWNED`',
  'a;touch PWNED;b',
  'back\\',
  '\\\\',
  '-n',
  '~',
  '*',
  '한글 폴더',
];

const base = mkdtempSync(join(tmpdir(), 'bm-cd-'));
mkdirSync(join(base, 'home'));
afterAll(() => rmSync(base, { recursive: true, force: true }));

const installed = (shell: string) => ['/bin', '/usr/bin'].some((d) => existsSync(join(d, shell)));

describe.each(SHELLS)('cd typed into %s', (shell) => {
  it.skipIf(!installed(shell)).each(FOLDERS)('%j', (name) => {
    const home = join(base, shell, String(FOLDERS.indexOf(name)));
    const folder = join(home, name);
    mkdirSync(folder, { recursive: true });
    const line = cdLine(folder, shell)!.replace(/\r$/, '\n');
    // The shell reads the typed line, then one that shows where it ended.
    const out = execFileSync(shell, ['-c', `${line}pwd\n`], { cwd: home, env: { PATH: process.env.PATH, HOME: join(base, 'home') }, stdio: 'pipe' });
    expect(out.toString()).toBe(`${folder}\n`);
    expect(readdirSync(home)).toEqual([name]);
  });
});
