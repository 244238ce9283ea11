// @vitest-environment node
// Expanded command texts run through the real `sh`: in every quoting a
// hostile name is only ever data. Each line touches the name in an empty
// folder; afterwards the folder holds exactly that one file.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { type CommandContext, expandWith } from './params';

const NAMES = [
  'a;touch PWNED;b',
  '$(touch PWNED)',
  '`touch PWNED`',
  `it's "quoted"`,
  'x\ntouch PWNED',
  "\\'; touch PWNED #",
  'back\\',
  '${IFS}$((1))',
  ')"; touch PWNED; "(',
  '-n',
];

const CONTEXTS = [
  'touch -- %N',
  'touch -- "%N"',
  "touch -- '%N'",
  'touch -- "$(printf \'%%s\' %N)"',
  'touch -- "$(printf \'%%s\' "%N")"',
  'touch -- "$(printf \'%%s\' \'%N\')"',
  'touch -- "$(printf \'%%s\' "$(printf \'%%s\' %N)")"',
  'x=$(printf \'%%s\' %N); touch -- "$x"',
  '( touch -- %N )',
  'touch -- "$(cd . && (printf \'%%s\' %N))"',
];

const ctx = (name: string): CommandContext => ({
  sourceDir: '/', targetDir: '/', cursorName: name, targetName: '', selectedNames: [name], selectedPaths: [name],
});

const base = mkdtempSync(join(tmpdir(), 'bm-params-'));
afterAll(() => rmSync(base, { recursive: true, force: true }));

describe('%-parameters through sh', () => {
  const cases = CONTEXTS.flatMap((line) => NAMES.map((name) => [line, name] as const));
  let n = 0;
  it.each(cases)('%s with %j', (line, name) => {
    const dir = join(base, String(n++));
    execFileSync('mkdir', [dir]);
    execFileSync('sh', ['-c', expandWith(line, ctx(name))], { cwd: dir, stdio: 'pipe' });
    expect(readdirSync(dir)).toEqual([name]);
  });

  it.each([
    ['echo `echo %N`', '`…`'],
    ['echo "`echo %N`"', '`…`'],
    ['echo ${x:-%N}', '${…}'],
    ['echo "${x:-%N}"', '${…}'],
    ['echo $((%N))', '$((…))'],
    ["echo $'%N'", "$'…'"],
    ['echo hi # %N', '#'],
    ['cat <<E\n%N\nE', '<<'],
    ['echo "$(case x in x) echo %N;; esac)"', '$(case …)'],
  ])('refuses %j', (line, where) => {
    expect(() => expandWith(line, ctx('a;touch PWNED'))).toThrow(where);
  });

  it('keeps what needs no quoting where nothing can be quoted', () => {
    expect(expandWith('echo `date` %% ${HOME} %N', ctx('x y'))).toBe("echo `date` % ${HOME} 'x y'");
  });
});
