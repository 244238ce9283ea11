// @vitest-environment node
// The page's command types are made from the back end's tables: the rows'
// keys in order, '?' as a key that may be missing or null, '=default' as a
// field that may be left out, records by name, and nothing undeclared. The
// answers' records come from the rows the back end writes them from.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
// @ts-expect-error the generator is a plain script without type declarations
import { commandTypesSource, currentSource, generatedFile } from '../../scripts/commandTypes.mjs';

const table = [
  'BM_COMMAND(a_cmd, Sync, Main, "", None, app)',
  'BM_COMMAND(b_cmd, Async, Blocking, "path:string,max:u32,opts:Opts?,items:[Item],resize:Resize?", None, fsops)',
].join('\n');
const records = [{ folder: 'fsops', text: 'BM_RECORD(Item, "path:string,isDir:bool")\nBM_RECORD(Opts, "name:string=\\"\\",depth:u32?=null,fps:f64")' }];

describe('the generated command types', () => {
  const text: string = commandTypesSource(table, records);

  it.each([
    ["export type Item = { path: string; isDir: boolean }; // fsops"],
    ["export type Opts = { name?: string; depth?: number | null; fps: number }; // fsops"],
    ["  a_cmd: [],"],
    ["  b_cmd: ['path', 'max', 'opts', 'items', 'resize'],"],
    ['  a_cmd: Record<string, never>;'],
    ['  b_cmd: { path: string; max: number; opts?: Opts | null; items: Item[]; resize?: Resize | null };'],
  ])('holds %s', (line) => expect(text.split('\n')).toContain(line));

  it('refuses a record nobody declares, and one declared twice', () => {
    expect(() => commandTypesSource('BM_COMMAND(c, Sync, Main, "x:Nope", None, app)', [])).toThrow('unknown argument type Nope');
    expect(() => commandTypesSource('', [...records, { folder: 'zipfs', text: 'BM_RECORD(Item, "path:string")' }]))
      .toThrow('record Item declared by fsops and zipfs');
  });
});

describe('the generated answer types', () => {
  const replies = [
    '// The first line of a comment',
    '// and its second.',
    'BM_REPLY(Entry, "name:string,cloud?:string,link?:bool|string,src:string?,op:\'a\'|\'b\',data:json,kids:[Entry],any:[bool|string]?")',
    '',
    'BM_REPLY(Part, "entries:[Entry],more:bool")',
    'BM_REPLY(Empty, "")',
  ].join('\n');
  const text: string = commandTypesSource('BM_COMMAND(a_cmd, Sync, Main, "", None, app)', [{ folder: 'fsops', text: replies }]);

  it.each([
    ['/**\n * The first line of a comment\n * and its second.\n */\nexport type Entry = { name: string; cloud?: string; link?: boolean | string; '
      + "src: string | null; op: 'a' | 'b'; data: unknown; kids: Entry[]; any: (boolean | string)[] | null }; // fsops"],
    ['\nexport type Part = { entries: Entry[]; more: boolean }; // fsops\n'],
    ['\nexport type Empty = Record<string, never>; // fsops\n'],
  ])('holds %s', (lines) => expect(text).toContain(lines));

  it('refuses an answer type nobody declares, and the answers\' own types in an argument', () => {
    expect(() => commandTypesSource('', [{ folder: 'x', text: 'BM_REPLY(R, "a:Nope")' }])).toThrow('unknown answer type Nope');
    expect(() => commandTypesSource('BM_COMMAND(c, Sync, Main, "x:json", None, app)', [])).toThrow('unknown argument type json');
    expect(() => commandTypesSource('', [{ folder: 'x', text: 'BM_RECORD(R, "a:string")\nBM_REPLY(R, "a:string")' }]))
      .toThrow('record R declared by x and x');
  });

  it('is what the tables of this tree make, so a stale generated module fails here', () => {
    expect(readFileSync(generatedFile, 'utf8')).toBe(currentSource());
  });
});
