// Listings reach the pages packed: unpacked, they must be the plain answer
// record for record and key for key, whatever the names hold.
import { chmodSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type PackedEntries, unpackEntries } from '../src/shell/packedEntries';
import { type Backend, startBackend } from './harness';

let backend: Backend;
let root: string;

async function listing(command: string, path: string, wire?: string): Promise<unknown> {
  const headers: Record<string, string> = { 'X-BM-Token': backend.token, 'Content-Type': 'application/json' };
  if (wire) headers['X-BM-Wire'] = wire;
  const res = await fetch(`${backend.baseUrl}/__bm/invoke/${command}`, {
    method: 'POST',
    headers,
    body: JSON.stringify({ path }),
  });
  return res.json();
}

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'bm-wire-'));
  const folder = join(root, 'mixed');
  mkdirSync(join(folder, 'dir.with.dots', '.hid', 'deep.er'), { recursive: true });
  mkdirSync(join(root, 'empty'));
  for (const name of ['plain.txt', 'UPPER.JPG', 'no_ext', '.hidden', 'trail.', '.dot.ext', '한글 파일.txt',
    'a"b\\c.txt', 'line\nbreak.md', 'tab\there', 'e\u0301.png', 'x.tar.gz']) {
    writeFileSync(join(folder, name), name);
  }
  // Names that begin and end alike travel as what differs from the one before.
  mkdirSync(join(root, 'series'));
  for (let i = 0; i < 400; i++) {
    const name = [`file${i}.txt`, `사진${String(i).padStart(4, '0')}.jpg`, `😀${i}😀`, `${'가각갂'[i % 3]}${i % 7}`][i % 4];
    writeFileSync(join(root, 'series', name), '');
  }
  // A name that is not UTF-8 travels in its reversible form.
  writeFileSync(Buffer.concat([Buffer.from(folder + '/'), Buffer.from([0x66, 0xff, 0x2e, 0x74, 0xe9])]), 'latin-1');
  writeFileSync(join(folder, 'dir.with.dots', '.hid', 'deep.er', 'in.side'), '');
  writeFileSync(join(folder, 'dir.with.dots', 'noext'), '12345');
  writeFileSync(join(folder, 'locked.bin'), 'x');
  chmodSync(join(folder, 'locked.bin'), 0o444);
  symlinkSync('plain.txt', join(folder, 'link.txt'));
  symlinkSync('nowhere', join(folder, 'dangling'));
  backend = await startBackend();
});

afterAll(async () => {
  await backend?.stop();
  chmodSync(join(root, 'mixed', 'locked.bin'), 0o644);
  rmSync(root, { recursive: true, force: true });
});

describe('packed listings', () => {
  it.each([
    ['list_dir', 'mixed'],
    ['list_dir_recursive', 'mixed'],
    ['list_dir', 'empty'],
    ['list_dir', 'series'],
    ['list_dir', '/'],
  ])('%s of %s unpacks to the plain answer', async (command, where) => {
    const path = where.startsWith('/') ? where : join(root, where);
    const plain = (await listing(command, path)) as { ok: unknown[] };
    const packed = (await listing(command, path, 'packed')) as { entries: PackedEntries };
    expect(Array.isArray(plain.ok)).toBe(true);
    expect(packed.entries).toBeDefined();
    // The same text: same records, same order, same keys in the same order.
    // Other work on the machine changes times in "/" (of /tmp) between the two
    // listings: there they are left out; the other folders check them.
    const text = (rows: unknown[]) => JSON.stringify(where === '/' ? rows.map((r) => ({ ...(r as object), modified: 0 })) : rows);
    expect(text(unpackEntries(packed.entries))).toBe(text(plain.ok));
    if (where === 'mixed') expect(plain.ok.length).toBeGreaterThan(15);
  });

  it('errors and other answers are the same in either form', async () => {
    const gone = join(root, 'gone');
    expect(await listing('list_dir', gone, 'packed')).toEqual(await listing('list_dir', gone));
    const res = await fetch(`${backend.baseUrl}/__bm/invoke/dir_size`, {
      method: 'POST',
      headers: { 'X-BM-Token': backend.token, 'Content-Type': 'application/json', 'X-BM-Wire': 'packed' },
      body: JSON.stringify({ path: join(root, 'mixed') }),
    });
    expect(await res.json()).toHaveProperty('ok');
  });
});
