// @vitest-environment node
// The page's command types are made from the back end's tables: the rows'
// keys in order, '?' as a key that may be missing or null, '=default' as a
// field that may be left out, records by name, and nothing undeclared.
import { describe, expect, it } from 'vitest';
// @ts-expect-error the generator is a plain script without type declarations
import { commandTypesSource } from '../../scripts/commandTypes.mjs';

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
