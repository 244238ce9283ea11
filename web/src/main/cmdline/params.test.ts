import { describe, expect, it } from 'vitest';
import { type CommandContext, expandParams, expandWith } from './params';

const ctx: CommandContext = {
  sourceDir: '/home/u/src',
  targetDir: '/mnt/t/',
  cursorName: 'report.final.txt',
  targetName: 'other.md',
  selectedNames: ['a b.txt', "it's"],
  selectedPaths: ['/home/u/src/a b.txt', "/home/u/src/it's"],
};

describe('%-parameters', () => {
  it.each([
    ['%P', "'/home/u/src/'"],
    ['%T', "'/mnt/t/'"],
    ['%N', "'report.final.txt'"],
    ['%n|%o|%e', "'report.final.txt'|'report.final'|'txt'"],
    ['%M', "'other.md'"],
    ['%S', `'a b.txt' 'it'\\''s'`],
    ['%P%S', `'/home/u/src/a b.txt' '/home/u/src/it'\\''s'`],
    ['%p%n', "'/home/u/src/report.final.txt'"],
    ['%T%M', "'/mnt/t/other.md'"],
    ['%%P and 100%', '%P and 100%'],
    ['%Q stays', '%Q stays'],
    ['"%N"', '"report.final.txt"'],
    ["'%S'", `'a b.txt it'\\''s'`],
    ['echo \\%N', "echo \\%N"],
  ])('%s', (text, expected) => {
    expect(expandWith(text, ctx)).toBe(expected);
  });

  it('a name is data in every quoting, never a command', () => {
    const evil = { ...ctx, cursorName: 'a"; touch pwned; ".txt', selectedNames: ["x'$(id)`id`"] };
    expect(expandWith('cat %N', evil)).toBe(`cat 'a"; touch pwned; ".txt'`);
    expect(expandWith('cat "%N"', evil)).toBe('cat "a\\"; touch pwned; \\".txt"');
    expect(expandWith("cat '%S'", evil)).toBe(`cat 'x'\\''$(id)\`id\`'`);
  });

  it('on the parent row the cursor path is empty', () => {
    expect(expandWith('%P%N', { ...ctx, cursorName: '' })).toBe('');
  });

  it('list tokens become the written list files, in their own quoting', async () => {
    const made: [string[], boolean][] = [];
    const make = async (lines: string[], utf8: boolean) => {
      made.push([lines, utf8]);
      return `/tmp/list ${made.length}.txt`;
    };
    expect(await expandParams('x %UL %F %L', ctx, make)).toBe("x '/tmp/list 1.txt' '/tmp/list 3.txt' '/tmp/list 2.txt'");
    expect(made).toEqual([[ctx.selectedPaths, true], [ctx.selectedPaths, false], [ctx.selectedNames, false]]);
    await expect(expandParams('%L', ctx, () => Promise.reject(new Error('disk full')))).rejects.toThrow('disk full');
  });
});
